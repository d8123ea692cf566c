#pragma once
// The window as the editor shows a theme in its mock-up and saves it as the theme's 300 x 160
// preview: the caption bar's text, the logo, a sample info text; resampled with Lanczos-3.
// The shipped themes' previews are made by the same code when the program is built.

#include <QImage>
#include <QSize>
#include <QString>

#include "gui/MockupPainter.h"

namespace pakton {

TMockupContent MockupContent(const QString& caption, const QImage& logo);

// What painter draws, at its size, resampled to size.
QImage ResampledRender(const TMockupPainter& painter, const QSize& size);

}  // namespace pakton
