#pragma once
// The picture the theme selection shows for a theme: the preview picture saved beside the
// theme file, or, where there is none, the window drawn from the theme by the mock-up painter.

#include <QImage>
#include <QSize>
#include <QString>

namespace pakton {

inline constexpr QSize kPreviewSize{300, 160};

// A null image when there is neither a readable picture nor a readable theme.
QImage ThemePreview(const QString& themeFile, const QSize& size = kPreviewSize);

// The theme's window as the mock-up painter draws it, with its logo, at size.
QImage DrawnThemePreview(const QString& themeFile, const QSize& size = kPreviewSize);

}  // namespace pakton
