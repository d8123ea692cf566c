/*
 * Turns a shown FLTK window into an array of pixels that tests can read one by one or save.
 * Capture lets the event loop run, reads the window's contents and fills a TScreenshot; SavePng
 * writes the PNG format by hand, with zlib for compression and checksums.
 */
#pragma once
// Pictures of FLTK windows under Xvfb: pixels to check, PNG files for a person to look at.

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace pakton::test {

struct TScreenshot {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;

  // Rows follow each other without padding, three bytes a pixel. x and y must be inside the
  // picture, as nothing checks them.
  uint32_t At(int x, int y) const {  // 0x00BBGGRR like the layout colours
    const size_t i = (static_cast<size_t>(y) * Width + x) * 3;
    return Rgb[i] | Rgb[i + 1] << 8 | Rgb[i + 2] << 16;
  }

  void SavePng(const std::filesystem::path& path) const {
    std::string raw;
    for (int y = 0; y < Height; ++y) {
      // Each PNG row starts with a filter byte; 0 means the pixels are stored unfiltered.
      raw += '\0';
      raw.append(reinterpret_cast<const char*>(&Rgb[static_cast<size_t>(y) * Width * 3]),
                 static_cast<size_t>(Width) * 3);
    }
    uLongf size = compressBound(raw.size());
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size,
             reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    // compress has set size to the real length, which is below the bound reserved.
    packed.resize(size);
    std::ofstream out(path, std::ios::binary);
    const auto be32 = [](uint32_t v) {
      return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                         static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    // The length counts the data only, while the checksum covers the type as well.
    const auto chunk = [&](const std::string& type, const std::string& data) {
      std::string body = type;
      body += data;
      out << be32(static_cast<uint32_t>(data.size())) << body
          << be32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                              static_cast<uInt>(body.size()))));
    };
    out << "\x89PNG\r\n\x1a\n";
    std::string header = be32(static_cast<uint32_t>(Width));
    header += be32(static_cast<uint32_t>(Height));
    header.append("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", "");
  }
};

inline TScreenshot Capture(Fl_Window& window) {
  // Up to 20 times 0.02 seconds for the window to be mapped and drawn; reading sooner could give
  // an empty picture.
  for (int i = 0; i < 20; ++i) Fl::wait(0.02);
  window.make_current();
  TScreenshot shot{window.w(), window.h()};
  std::unique_ptr<uchar[]> pixels(fl_read_image(nullptr, 0, 0, window.w(), window.h()));
  shot.Rgb.assign(pixels.get(), pixels.get() + static_cast<size_t>(window.w()) * window.h() * 3);
  return shot;
}

}  // namespace pakton::test
