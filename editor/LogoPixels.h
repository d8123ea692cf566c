#pragma once
// The logo picture as plain pixels, free of any toolkit, and what the logo page does to it:
// Lanczos-3 resampling, fitting, flips, grey scale, flattening onto a colour, the effects and
// the colour adjustment. Pixels are 0xAARRGGBB with straight (not premultiplied) alpha, rows
// top to bottom, the layout of a 32-bit ARGB picture in memory.

#include <cstdint>
#include <vector>

#include "documents/UlayoutEx.h"

namespace pakton {

struct TLogoPixels {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Argb;

  TLogoPixels() = default;
  TLogoPixels(int width, int height, uint32_t fill = 0xFF000000)
      : Width(width), Height(height), Argb(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}

  bool Empty() const { return Width <= 0 || Height <= 0; }
  uint32_t& At(int x, int y) { return Argb[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)]; }
  uint32_t At(int x, int y) const { return Argb[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)]; }
  bool operator==(const TLogoPixels&) const = default;
};

constexpr uint32_t Argb(int alpha, int red, int green, int blue) {
  return static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 |
         static_cast<uint32_t>(blue);
}
constexpr int AlphaOf(uint32_t p) { return static_cast<int>(p >> 24); }
constexpr int RedOfArgb(uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
constexpr int GreenOfArgb(uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
constexpr int BlueOfArgb(uint32_t p) { return static_cast<int>(p & 0xFF); }

struct TPixelSize {
  int Width = 0, Height = 0;
  bool operator==(const TPixelSize&) const = default;
};

// The largest side the stub's bitmap decoder accepts; a stored logo never exceeds it.
inline constexpr int kMaxLogoSide = 4096;

// picture scaled by 1 / max(height / box height, width / box width), each side rounded and
// at least 1: the size at which it fills the box with its proportions kept.
TPixelSize FittedSize(TPixelSize picture, TPixelSize box);
// picture unchanged when both sides are within limit, else fitted into limit x limit.
TPixelSize LimitedSize(TPixelSize picture, int limit = kMaxLogoSide);

// Lanczos-3 resampling to width x height, each axis on its own: a sample at source position
// (x + 0.5) * in / out - 0.5, weights lanczos3(d * s) with s = min(1, out / in) over the
// source pixels within 3 / s, pixels outside the picture left out and the weights
// normalised. Colours are resampled premultiplied by alpha, so transparent pixels lend no
// colour to their neighbours.
TLogoPixels ResampleLanczos3(const TLogoPixels& picture, int width, int height);

TLogoPixels FlippedHorizontally(const TLogoPixels& picture);
TLogoPixels FlippedVertically(const TLogoPixels& picture);
// Each pixel's luma (0.299 R + 0.587 G + 0.114 B, rounded) in all three channels; alpha kept.
TLogoPixels Greyscale(const TLogoPixels& picture);
// The picture laid on a layer of background and merged: opaque, transparent parts in
// background, half-transparent ones blended.
TLogoPixels Flattened(const TLogoPixels& picture, TColor background);
bool HasTransparency(const TLogoPixels& picture);

enum class TLogoEffect { leBlur, leSharpen, leEmboss, leEdges, leNegative, leSepia };
TLogoPixels WithEffect(const TLogoPixels& picture, TLogoEffect effect);

// "Farben und Sättigung": hue turned by degrees, saturation and lightness moved by percent
// (-100 to 100) in the HSL model, contrast stretched or pressed around the middle grey.
struct TColorAdjustment {
  int Hue = 0;
  int Saturation = 0;
  int Lightness = 0;
  int Contrast = 0;
  bool operator==(const TColorAdjustment&) const = default;
};
TLogoPixels Adjusted(const TLogoPixels& picture, const TColorAdjustment& adjustment);

}  // namespace pakton
