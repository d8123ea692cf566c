#pragma once
// A small raster canvas for the logos of the shipped themes. All geometry is integer
// arithmetic on a grid of 1/8 pixel and every pixel is sampled 4 x 4 times, so the pictures
// come out smooth and, above all, byte for byte the same with any compiler.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pakton::themes {

struct TRgb {
  uint8_t Red, Green, Blue;
};

// Coordinates in sub-pixel units: one pixel is kSub units.
inline constexpr int64_t kSub = 8;

// Whether a sample point (in sub-pixel units) lies inside a shape.
using TShape = std::function<bool(int64_t x, int64_t y)>;

class TCanvas {
public:
  TCanvas(int width, int height);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

  // A vertical gradient from top to bottom over the whole picture.
  void FillGradient(TRgb top, TRgb bottom);
  // Blends color over every pixel in proportion to the part the shape covers; alpha 0..255.
  void Fill(const TShape& shape, TRgb color, int alpha = 255);

  // An uncompressed 24-bit Windows bitmap, rows bottom-up and padded to four bytes.
  std::string ToBmp() const;

private:
  int FWidth;
  int FHeight;
  std::vector<TRgb> FPixels;
};

// Shapes, all measured in whole pixels and tested in sub-pixel units.
TShape Circle(int centerX, int centerY, int radius);
TShape RoundedRect(int left, int top, int right, int bottom, int radius);
TShape Rect(int left, int top, int right, int bottom);
// An upright triangle: apex at (apexX, apexY), base from apexX - halfWidth to apexX + halfWidth at baseY.
TShape Triangle(int apexX, int apexY, int baseY, int halfWidth);
// Everything below a wave line around baseY: amplitude in pixels, period in pixels, phase in pixels.
TShape BelowWave(int baseY, int amplitude, int period, int phase);
TShape Union(std::vector<TShape> shapes);
TShape Without(TShape shape, TShape hole);

}  // namespace pakton::themes
