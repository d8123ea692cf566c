/*
 * Converts between QImage and TLogoPixels row by row and, on top of that, builds two sized forms
 * of a picture: StoredLogo flattens, limits and drops alpha, FittedLogo resamples to a box and
 * returns to the picture's own format.
 */
#include "editor/LogoImage.h"

#include <cstring>

namespace pakton {

TLogoPixels ToLogoPixels(const QImage& image) {
  if (image.isNull()) return {};
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  TLogoPixels pixels(argb.width(), argb.height(), 0);
  // A QImage can wrap a buffer whose lines are longer than its pixels, so each row is copied from
  // its own scan line.
  for (int y = 0; y < argb.height(); ++y)
    std::memcpy(&pixels.At(0, y), argb.constScanLine(y), static_cast<size_t>(argb.width()) * sizeof(uint32_t));
  return pixels;
}

QImage ToQImage(const TLogoPixels& pixels) {
  if (pixels.Empty()) return {};
  QImage image(pixels.Width, pixels.Height, QImage::Format_ARGB32);
  for (int y = 0; y < pixels.Height; ++y)
    std::memcpy(image.scanLine(y), pixels.Argb.data() + static_cast<size_t>(y) * static_cast<size_t>(pixels.Width), static_cast<size_t>(pixels.Width) * sizeof(uint32_t));
  return image;
}

QImage StoredLogo(const QImage& picture, TColor background) {
  if (picture.isNull()) return {};
  // Flattening comes first, so alpha is 255 everywhere and the conversion to RGB888 loses nothing.
  TLogoPixels pixels = Flattened(ToLogoPixels(picture), background);
  const TPixelSize size = LimitedSize({pixels.Width, pixels.Height});
  if (size.Width != pixels.Width || size.Height != pixels.Height)
    pixels = ResampleLanczos3(pixels, size.Width, size.Height);
  return ToQImage(pixels).convertToFormat(QImage::Format_RGB888);
}

QImage FittedLogo(const QImage& picture, TPixelSize box) {
  if (picture.isNull()) return {};
  const TPixelSize size = FittedSize({picture.width(), picture.height()}, box);
  return ToQImage(ResampleLanczos3(ToLogoPixels(picture), size.Width, size.Height)).convertToFormat(picture.format());
}

}  // namespace pakton
