/*
 * Does the pixel arithmetic for the logo: each operation reads a picture and returns a new one, so
 * the caller still has the old one for undo. Resampling computes weights for each axis with
 * TapsOf, sums premultiplied values across and then down, and turns them back to straight alpha at
 * the end. Effects that need neighbours go through Convolved, changes of single pixels through
 * MapPixels. The colour adjustment passes through HSL and applies contrast after the return to
 * RGB.
 */
#include "editor/LogoPixels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace pakton {

namespace {

// Rounds before clamping: 254.5 gives 255, -3.2 gives 0 and 300 gives 255.
int Clamp255(double value) { return static_cast<int>(std::clamp(std::lround(value), 0L, 255L)); }

// The value at 0 is set by hand, where the formula would divide by zero. Between 1 and 2 the
// kernel is negative (-0.135 at 1.5), so sums can overshoot 0 to 255 and must be clamped later.
double Lanczos3(double x) {
  x = std::abs(x);
  if (x < 1e-12) return 1.0;
  if (x >= 3.0) return 0.0;
  const double px = std::numbers::pi * x;
  return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// The source pixels and their normalised weights for each output pixel of one axis.
struct TTaps {
  // Weights[k] belongs to source pixel First + k.
  int First = 0;
  std::vector<double> Weights;
};

// Both sizes must be above 0. For 4 pixels to 2, ratio is 2, s 0.5 and support 6; output 0 has its
// centre at 0.5, so all four source pixels count, with kernel arguments -0.25, 0.25, 0.75 and
// 1.25.
std::vector<TTaps> TapsOf(int in, int out) {
  const double ratio = static_cast<double>(in) / out;
  // When shrinking, s below 1 widens the kernel so that source pixels between the samples are
  // averaged in; when enlarging it stays 1.
  const double s = std::min(1.0, static_cast<double>(out) / in);
  const double support = 3.0 / s;
  std::vector<TTaps> taps(static_cast<size_t>(out));
  for (int o = 0; o < out; ++o) {
    const double centre = (o + 0.5) * ratio - 0.5;
    const int first = std::max(0, static_cast<int>(std::ceil(centre - support)));
    const int last = std::min(in - 1, static_cast<int>(std::floor(centre + support)));
    TTaps& t = taps[static_cast<size_t>(o)];
    t.First = first;
    double sum = 0;
    for (int j = first; j <= last; ++j) sum += t.Weights.emplace_back(Lanczos3((j - centre) * s));
    // Near the edges part of the kernel falls away; dividing by the sum keeps an even area at its
    // value there.
    for (double& w : t.Weights) w /= sum;
  }
  return taps;
}

// A pixel as alpha and alpha-premultiplied colours.
using TPremultiplied = std::array<float, 4>;

// Alpha stays on the scale 0 to 255, the colours are multiplied by alpha / 255: red 200 at alpha
// 128 becomes about 100.4.
TPremultiplied Premultiply(uint32_t p) {
  const float a = static_cast<float>(AlphaOf(p)) / 255.0f;
  return {static_cast<float>(AlphaOf(p)), static_cast<float>(RedOfArgb(p)) * a, static_cast<float>(GreenOfArgb(p)) * a,
          static_cast<float>(BlueOfArgb(p)) * a};
}

uint32_t Unpremultiply(const std::array<double, 4>& v) {
  const int alpha = Clamp255(v[0]);
  // Avoids dividing by zero or a negative overshoot; such pixels become transparent black. Below,
  // the unrounded alpha is the divisor, so its rounding does not shift the colours.
  if (v[0] <= 0 || alpha == 0) return 0;
  const double a = v[0] / 255.0;
  return Argb(alpha, Clamp255(v[1] / a), Clamp255(v[2] / a), Clamp255(v[3] / a));
}

// Maps every colour channel of every pixel; alpha stays.
template <class TMap>
TLogoPixels MapPixels(const TLogoPixels& picture, TMap map) {
  TLogoPixels out = picture;
  for (uint32_t& p : out.Argb) p = map(p);
  return out;
}

// A 3 x 3 convolution of the colour channels, the picture's edge pixels repeated outwards.
TLogoPixels Convolved(const TLogoPixels& picture, const std::array<int, 9>& kernel, int divisor, int offset = 0) {
  // Reads come from picture and writes go to out, so pixels already done do not enter their
  // neighbours' sums.
  TLogoPixels out = picture;
  for (int y = 0; y < picture.Height; ++y)
    for (int x = 0; x < picture.Width; ++x) {
      std::array<int, 3> sum{};
      for (int k = 0; k < 9; ++k) {
        // k walks the kernel row by row: k = 5 is the pixel one to the right in the same row.
        const uint32_t p = picture.At(std::clamp(x + k % 3 - 1, 0, picture.Width - 1),
                                      std::clamp(y + k / 3 - 1, 0, picture.Height - 1));
        sum[0] += kernel[static_cast<size_t>(k)] * RedOfArgb(p);
        sum[1] += kernel[static_cast<size_t>(k)] * GreenOfArgb(p);
        sum[2] += kernel[static_cast<size_t>(k)] * BlueOfArgb(p);
      }
      const auto channel = [&](int i) { return Clamp255(static_cast<double>(sum[static_cast<size_t>(i)]) / divisor + offset); };
      out.At(x, y) = Argb(AlphaOf(picture.At(x, y)), channel(0), channel(1), channel(2));
    }
  return out;
}

struct THsl {
  double H = 0, S = 0, L = 0;  // degrees, 0..1, 0..1
};

// Takes shares from 0 to 1: (1, 0.5, 0) gives H 30, S 1, L 0.5.
THsl ToHsl(double r, double g, double b) {
  const double high = std::max({r, g, b}), low = std::min({r, g, b});
  THsl hsl{0, 0, (high + low) / 2};
  const double range = high - low;
  // Greys leave with hue and saturation 0; past this line L lies strictly between 0 and 1, so the
  // divisor is not 0.
  if (range <= 0) return hsl;
  hsl.S = range / (1 - std::abs(2 * hsl.L - 1));
  // Adding 6 before fmod keeps the hue from going negative when blue exceeds green: (1, 0, 0.5)
  // gives 330, not -30.
  if (high == r) hsl.H = 60 * std::fmod((g - b) / range + 6, 6);
  else if (high == g) hsl.H = 60 * ((b - r) / range + 2);
  else hsl.H = 60 * ((r - g) / range + 4);
  return hsl;
}

std::array<double, 3> ToRgb(const THsl& hsl) {
  const double c = (1 - std::abs(2 * hsl.L - 1)) * hsl.S;
  // Wraps hues outside 0 to 360, which Adjusted can produce, so -30 counts as 330.
  const double h = std::fmod(std::fmod(hsl.H, 360) + 360, 360) / 60;
  const double x = c * (1 - std::abs(std::fmod(h, 2) - 1));
  const double m = hsl.L - c / 2;
  // For each sixth of the circle, which entry of parts red, green and blue take. H 30, S 1, L 0.5
  // gives c 1, x 0.5, m 0 and sector 0, so (1, 0.5, 0).
  static constexpr std::array<std::array<int, 3>, 6> kSectors{{{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}, {1, 2, 0}, {0, 2, 1}}};
  const std::array<double, 3> parts{c, x, 0};
  const auto& sector = kSectors[static_cast<size_t>(std::min(5, static_cast<int>(h)))];
  return {parts[static_cast<size_t>(sector[0])] + m, parts[static_cast<size_t>(sector[1])] + m,
          parts[static_cast<size_t>(sector[2])] + m};
}

// A share 0..1 moved by percent towards 1 (positive) or towards 0 (negative).
double Moved(double value, int percent) {
  // The result stays within 0 to 1 for a share in that range: 0.4 moved by 50 gives 0.7, by -50
  // gives 0.2.
  const double p = std::clamp(percent, -100, 100) / 100.0;
  return p >= 0 ? value + (1 - value) * p : value * (1 + p);
}

}  // namespace

TPixelSize FittedSize(TPixelSize picture, TPixelSize box) {
  // A size of 0 or less on either side returns the picture's size unchanged and avoids a division
  // by zero.
  if (picture.Width <= 0 || picture.Height <= 0 || box.Width <= 0 || box.Height <= 0) return picture;
  const double scale = 1.0 / std::max(static_cast<double>(picture.Height) / box.Height,
                                      static_cast<double>(picture.Width) / box.Width);
  // 800 x 600 in 400 x 400 gives 400 x 300. The lower bound matters for thin pictures: 3000 x 2 in
  // 100 x 100 would otherwise get height 0.
  return {std::max(1, static_cast<int>(std::lround(picture.Width * scale))),
          std::max(1, static_cast<int>(std::lround(picture.Height * scale)))};
}

TPixelSize LimitedSize(TPixelSize picture, int limit) {
  if (picture.Width <= limit && picture.Height <= limit) return picture;
  const TPixelSize fitted = FittedSize(picture, {limit, limit});
  return {std::min(fitted.Width, limit), std::min(fitted.Height, limit)};
}

TLogoPixels ResampleLanczos3(const TLogoPixels& picture, int width, int height) {
  if (picture.Empty() || width <= 0 || height <= 0) return {};
  // An exact copy, without the rounding of a pass through premultiplied values.
  if (width == picture.Width && height == picture.Height) return picture;
  const std::vector<TTaps> across = TapsOf(picture.Width, width), down = TapsOf(picture.Height, height);
  // Source rows resampled across, made when first needed and dropped when passed, so a
  // large picture never lies in memory twice.
  std::vector<std::vector<TPremultiplied>> rows(static_cast<size_t>(picture.Height));
  // An empty row means not made yet; a made one has width entries, and width is above 0 here. The
  // outer vector is never resized, so the returned reference stays valid while the row is in use.
  const auto row = [&](int y) -> const std::vector<TPremultiplied>& {
    auto& r = rows[static_cast<size_t>(y)];
    if (!r.empty()) return r;
    r.resize(static_cast<size_t>(width));
    std::vector<TPremultiplied> source(static_cast<size_t>(picture.Width));
    for (int x = 0; x < picture.Width; ++x) source[static_cast<size_t>(x)] = Premultiply(picture.At(x, y));
    for (int x = 0; x < width; ++x) {
      const TTaps& t = across[static_cast<size_t>(x)];
      std::array<double, 4> sum{};
      for (size_t k = 0; k < t.Weights.size(); ++k)
        for (size_t c = 0; c < 4; ++c) sum[c] += t.Weights[k] * source[static_cast<size_t>(t.First) + k][c];
      for (size_t c = 0; c < 4; ++c) r[static_cast<size_t>(x)][c] = static_cast<float>(sum[c]);
    }
    return r;
  };
  TLogoPixels out(width, height, 0);
  for (int y = 0; y < height; ++y) {
    const TTaps& t = down[static_cast<size_t>(y)];
    // First does not fall as y grows, so these rows are not needed again. The swap gives their
    // memory back, which clear would not promise.
    for (int passed = 0; passed < t.First; ++passed) std::vector<TPremultiplied>().swap(rows[static_cast<size_t>(passed)]);
    std::vector<std::array<double, 4>> sums(static_cast<size_t>(width));
    for (size_t k = 0; k < t.Weights.size(); ++k) {
      const auto& source = row(t.First + static_cast<int>(k));
      for (size_t x = 0; x < sums.size(); ++x)
        for (size_t c = 0; c < 4; ++c) sums[x][c] += t.Weights[k] * source[x][c];
    }
    for (int x = 0; x < width; ++x) out.At(x, y) = Unpremultiply(sums[static_cast<size_t>(x)]);
  }
  return out;
}

TLogoPixels FlippedHorizontally(const TLogoPixels& picture) {
  TLogoPixels out = picture;
  for (int y = 0; y < out.Height; ++y)
    std::reverse(out.Argb.begin() + static_cast<ptrdiff_t>(y) * out.Width,
                 out.Argb.begin() + static_cast<ptrdiff_t>(y + 1) * out.Width);
  return out;
}

TLogoPixels FlippedVertically(const TLogoPixels& picture) {
  TLogoPixels out = picture;
  // Rows are read from picture, because out already has its upper rows overwritten.
  for (int y = 0; y < out.Height; ++y)
    for (int x = 0; x < out.Width; ++x) out.At(x, y) = picture.At(x, picture.Height - 1 - y);
  return out;
}

TLogoPixels Greyscale(const TLogoPixels& picture) {
  return MapPixels(picture, [](uint32_t p) {
    // The weights add up to 1000, so greys keep their value; 500 rounds to nearest. Pure red gives
    // 76745 / 1000 = 76.
    const int grey = (299 * RedOfArgb(p) + 587 * GreenOfArgb(p) + 114 * BlueOfArgb(p) + 500) / 1000;
    return Argb(AlphaOf(p), grey, grey, grey);
  });
}

TLogoPixels Flattened(const TLogoPixels& picture, TColor background) {
  return MapPixels(picture, [background](uint32_t p) {
    const int a = AlphaOf(p);
    if (a == 255) return p;
    // 127 rounds the division by 255: 200 over 100 at alpha 128 gives 38427 / 255 = 150. Alpha 0
    // yields exactly the background.
    const auto blend = [a](int over, int under) { return (over * a + under * (255 - a) + 127) / 255; };
    return Argb(255, blend(RedOfArgb(p), RedOf(background)), blend(GreenOfArgb(p), GreenOf(background)),
                blend(BlueOfArgb(p), BlueOf(background)));
  });
}

bool HasTransparency(const TLogoPixels& picture) {
  return std::any_of(picture.Argb.begin(), picture.Argb.end(), [](uint32_t p) { return AlphaOf(p) != 255; });
}

// The blur and sharpen kernels add up to their divisor, so even areas keep their colour. Those of
// emboss and edges add up to 0, so even areas turn to grey 128 and to black.
TLogoPixels WithEffect(const TLogoPixels& picture, TLogoEffect effect) {
  switch (effect) {
    case TLogoEffect::leBlur: return Convolved(picture, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16);
    case TLogoEffect::leSharpen: return Convolved(picture, {0, -1, 0, -1, 5, -1, 0, -1, 0}, 1);
    case TLogoEffect::leEmboss: return Convolved(picture, {-1, -1, 0, -1, 0, 1, 0, 1, 1}, 1, 128);
    case TLogoEffect::leEdges: return Convolved(picture, {-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1);
    case TLogoEffect::leNegative:
      // Flipping the 24 colour bits turns each channel c into 255 - c and leaves alpha alone.
      return MapPixels(picture, [](uint32_t p) { return (p & 0xFF000000) | (~p & 0x00FFFFFF); });
    case TLogoEffect::leSepia:
      return MapPixels(picture, [](uint32_t p) {
        const double r = RedOfArgb(p), g = GreenOfArgb(p), b = BlueOfArgb(p);
        // The red and green weights add up to more than 1, so bright pixels need the clamp: white
        // becomes 255, 255, 239.
        return Argb(AlphaOf(p), Clamp255(0.393 * r + 0.769 * g + 0.189 * b), Clamp255(0.349 * r + 0.686 * g + 0.168 * b),
                    Clamp255(0.272 * r + 0.534 * g + 0.131 * b));
      });
  }
  return picture;
}

TLogoPixels Adjusted(const TLogoPixels& picture, const TColorAdjustment& adjustment) {
  const int contrast = std::clamp(adjustment.Contrast, -100, 100);
  // Contrast 50 gives factor 2, -50 gives 0.5, and -100 gives 0, which makes all channels 128. The
  // cap at 99 keeps the divisor above 0, so 100 acts like 99, with factor 100.
  const double factor = contrast >= 0 ? 100.0 / (100.0 - std::min(contrast, 99)) : (100.0 + contrast) / 100.0;
  return MapPixels(picture, [&](uint32_t p) {
    THsl hsl = ToHsl(RedOfArgb(p) / 255.0, GreenOfArgb(p) / 255.0, BlueOfArgb(p) / 255.0);
    hsl.H += adjustment.Hue;
    hsl.S = Moved(hsl.S, adjustment.Saturation);
    hsl.L = Moved(hsl.L, adjustment.Lightness);
    const auto rgb = ToRgb(hsl);
    // 127.5 is the fixed point of the stretch: with factor 2, channel 150 becomes 172.5 and is
    // rounded to 173, while 200 would be 272.5 and is clamped to 255.
    const auto channel = [&](double c) { return Clamp255((c * 255.0 - 127.5) * factor + 127.5); };
    return Argb(AlphaOf(p), channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
  });
}

}  // namespace pakton
