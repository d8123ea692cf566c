/*
 * Rasterises shapes, given as point tests, into a grid of RGB pixels and writes the grid out as a
 * bitmap. The shape makers convert pixel measures to sub-pixel units once and capture them by
 * value, so a shape outlives the call that made it. Fill blends over what is already there, so the
 * order of calls decides what lies on top, while FillGradient overwrites the picture and belongs
 * first.
 */
#include "Canvas.h"

#include <utility>

namespace pakton::themes {

namespace {

constexpr int kSamples = 4;  // per axis and pixel
// The weight of a pixel with all 16 samples covered at alpha 255: 4080.
constexpr int kFull = kSamples * kSamples * 255;

// Weighted mean, rounded by adding half the divisor. Weight must stay within 0..kFull; black at
// alpha 60 fully covering 200 has weight 960 and gives (200 * 3120 + 2040) / 4080 = 153.
uint8_t Mix(uint8_t below, uint8_t above, int weight) {
  return static_cast<uint8_t>((below * (kFull - weight) + above * weight + kFull / 2) / kFull);
}

// Step 0 gives from and step == steps gives to exactly; steps must be above zero, so a gradient
// needs at least two rows.
uint8_t Lerp(uint8_t from, uint8_t to, int step, int steps) {
  return static_cast<uint8_t>((from * (steps - step) + to * step + steps / 2) / steps);
}

void AppendLE(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

int64_t Sub(int pixels) { return pixels * kSub; }

}  // namespace

TCanvas::TCanvas(int width, int height)
    : FWidth(width), FHeight(height), FPixels(static_cast<size_t>(width) * static_cast<size_t>(height)) {}

void TCanvas::FillGradient(TRgb top, TRgb bottom) {
  for (int y = 0; y < FHeight; ++y) {
    const TRgb row{Lerp(top.Red, bottom.Red, y, FHeight - 1), Lerp(top.Green, bottom.Green, y, FHeight - 1),
                   Lerp(top.Blue, bottom.Blue, y, FHeight - 1)};
    for (int x = 0; x < FWidth; ++x) FPixels[static_cast<size_t>(y * FWidth + x)] = row;
  }
}

void TCanvas::Fill(const TShape& shape, TRgb color, int alpha) {
  for (int y = 0; y < FHeight; ++y) {
    for (int x = 0; x < FWidth; ++x) {
      int covered = 0;
      // Samples sit at offsets 1, 3, 5 and 7 of the pixel's 8 units, symmetric about its centre
      // and never on a pixel edge.
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx)
          covered += shape(Sub(x) + 2 * sx + 1, Sub(y) + 2 * sy + 1) ? 1 : 0;
      if (covered == 0) continue;
      TRgb& pixel = FPixels[static_cast<size_t>(y * FWidth + x)];
      const int weight = covered * alpha;
      pixel = {Mix(pixel.Red, color.Red, weight), Mix(pixel.Green, color.Green, weight),
               Mix(pixel.Blue, color.Blue, weight)};
    }
  }
}

std::string TCanvas::ToBmp() const {
  // Rounds the row up to a multiple of four: 385 pixels take 1155 bytes, stored as 1156.
  const uint32_t rowSize = (static_cast<uint32_t>(FWidth) * 3 + 3) & ~3u;
  const uint32_t imageSize = rowSize * static_cast<uint32_t>(FHeight);
  constexpr uint32_t kHeaderSize = 14 + 40;
  constexpr uint32_t kPixelsPerMetre = 3780;  // 96 dots per inch
  std::string bmp = "BM";
  // The file header: total size, reserved zeros and the offset of the pixels, all little-endian.
  AppendLE(bmp, kHeaderSize + imageSize, 4);
  AppendLE(bmp, 0, 4);
  AppendLE(bmp, kHeaderSize, 4);
  // The 40-byte info header starts here; field order and widths are fixed by the format.
  AppendLE(bmp, 40, 4);
  AppendLE(bmp, static_cast<uint32_t>(FWidth), 4);
  AppendLE(bmp, static_cast<uint32_t>(FHeight), 4);  // positive: bottom-up rows
  AppendLE(bmp, 1, 2);
  AppendLE(bmp, 24, 2);
  AppendLE(bmp, 0, 4);  // uncompressed
  AppendLE(bmp, imageSize, 4);
  AppendLE(bmp, kPixelsPerMetre, 4);
  AppendLE(bmp, kPixelsPerMetre, 4);
  AppendLE(bmp, 0, 4);
  AppendLE(bmp, 0, 4);
  for (int y = FHeight - 1; y >= 0; --y) {
    for (int x = 0; x < FWidth; ++x) {
      const TRgb& pixel = FPixels[static_cast<size_t>(y * FWidth + x)];
      // The format stores blue first.
      bmp.push_back(static_cast<char>(pixel.Blue));
      bmp.push_back(static_cast<char>(pixel.Green));
      bmp.push_back(static_cast<char>(pixel.Red));
    }
    bmp.append(rowSize - static_cast<uint32_t>(FWidth) * 3, '\0');
  }
  return bmp;
}

TShape Circle(int centerX, int centerY, int radius) {
  return [cx = Sub(centerX), cy = Sub(centerY), r = Sub(radius)](int64_t x, int64_t y) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  };
}

// Right and bottom edges are exclusive, so adjoining rectangles share no sample.
TShape Rect(int left, int top, int right, int bottom) {
  return [l = Sub(left), t = Sub(top), r = Sub(right), b = Sub(bottom)](int64_t x, int64_t y) {
    return x >= l && x < r && y >= t && y < b;
  };
}

TShape RoundedRect(int left, int top, int right, int bottom, int radius) {
  return [l = Sub(left), t = Sub(top), r = Sub(right), b = Sub(bottom), rad = Sub(radius)](int64_t x,
                                                                                           int64_t y) {
    if (x < l || x >= r || y < t || y >= b) return false;
    // Distance to the inner rectangle whose corners are the centres of the rounding.
    const int64_t dx = x < l + rad ? l + rad - x : (x >= r - rad ? x - (r - rad) : 0);
    const int64_t dy = y < t + rad ? t + rad - y : (y >= b - rad ? y - (b - rad) : 0);
    // Along a straight side one distance is 0 and the test holds; only the corners are cut. With
    // radius 12 (96 units) the outermost corner has 96² + 96² > 96² and falls outside.
    return dx * dx + dy * dy <= rad * rad;
  };
}

TShape Triangle(int apexX, int apexY, int baseY, int halfWidth) {
  return [ax = Sub(apexX), ay = Sub(apexY), by = Sub(baseY), w = Sub(halfWidth)](int64_t x, int64_t y) {
    if (y < ay || y >= by) return false;
    const int64_t dx = x < ax ? ax - x : x - ax;
    // The half width grows linearly from 0 at the apex to w at the base; multiplying crosswise
    // avoids a rounding division.
    return dx * (by - ay) <= w * (y - ay);
  };
}

TShape BelowWave(int baseY, int amplitude, int period, int phase) {
  return [base = Sub(baseY), amp = Sub(amplitude), p = Sub(period), shift = Sub(phase)](int64_t x, int64_t y) {
    // Alternating parabolic humps: up in the first half period, down in the second.
    const int64_t t = ((x + shift) % p + p) % p;
    const int64_t half = p / 2;
    const int64_t u = t < half ? t : t - half;
    // A parabola that is 0 at both ends of the half period and amp in its middle. For base 118,
    // amplitude 8 and period 140, the line runs between rows 110 and 126.
    const int64_t hump = 4 * u * (half - u) * amp / (half * half);
    return y >= (t < half ? base - hump : base + hump);
  };
}

TShape Union(std::vector<TShape> shapes) {
  return [shapes = std::move(shapes)](int64_t x, int64_t y) {
    for (const TShape& shape : shapes)
      if (shape(x, y)) return true;
    return false;
  };
}

TShape Without(TShape shape, TShape hole) {
  return [shape = std::move(shape), hole = std::move(hole)](int64_t x, int64_t y) {
    return shape(x, y) && !hole(x, y);
  };
}

}  // namespace pakton::themes
