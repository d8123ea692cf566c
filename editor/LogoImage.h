#pragma once
// Between Qt pictures and the logo's plain pixels, and the form a logo is stored in with a
// theme: opaque, at most 4096 x 4096, written as an uncompressed 24-bit Windows bitmap,
// the form the stub's decoder reads.

#include <QImage>

#include "editor/LogoPixels.h"

namespace pakton {

TLogoPixels ToLogoPixels(const QImage& image);
QImage ToQImage(const TLogoPixels& pixels);

// picture flattened onto background and, where larger, fitted into 4096 x 4096 with
// Lanczos-3; a null image stays null.
QImage StoredLogo(const QImage& picture, TColor background);
// picture resampled with Lanczos-3 to fill box with its proportions kept.
QImage FittedLogo(const QImage& picture, TPixelSize box);

}  // namespace pakton
