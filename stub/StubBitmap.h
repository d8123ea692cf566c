#pragma once
// Windows bitmaps (the logo of a package or theme) decoded to RGB pixels for the window.
// The bytes come from a package, so every size and offset is checked before use.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pakton {

struct TRgbImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;  // rows top to bottom, three bytes per pixel
};

// Uncompressed bitmaps of 1, 4, 8, 16, 24 or 32 bits per pixel (bit fields too); nullopt for
// anything else, including compressed or damaged ones, or pictures larger than 4096 square.
std::optional<TRgbImage> DecodeBitmap(std::span<const uint8_t> bytes);

}  // namespace pakton
