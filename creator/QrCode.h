#pragma once
// The QR code of a share link as a PNG picture: error correction level M and a quiet zone
// of four modules, so phones read it from a screen or a print.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Errors.h"

namespace pakton {

class EQrCodeError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

// Writes the picture of text to file (replaced); throws EQrCodeError when the code cannot
// be made or written.
void SaveQrCodePng(const std::string& text, const std::filesystem::path& file);

// The same picture in memory, three bytes (red, green, blue) per pixel, row by row, with
// pixelsPerModule (an even number, or 3) to a module.
struct TQrBitmap {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgb;
};
TQrBitmap QrCodeBitmap(const std::string& text, int pixelsPerModule = 4);

// Next to output: its name with ".png", or with "_1.png", "_2.png", ... when taken.
std::filesystem::path FreeQrCodePath(const std::filesystem::path& output);

}  // namespace pakton
