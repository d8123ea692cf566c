/*
 * Supplies the preview image of a theme file. ThemePreview prefers the picture lying beside the
 * theme and falls back to DrawnThemePreview, which reads the theme and renders its layout with
 * caption and logo.
 */
#include "gui/ThemePreview.h"

#include <exception>

#include "documents/USDFThemeEx.h"
#include "gui/MockupPainter.h"
#include "gui/QtConvert.h"
#include "gui/ThemeFiles.h"

namespace pakton {

namespace {

// The logo beside the theme file in any letter case of ".bmp", else the one the theme names.
QImage LogoOf(const TSDFThemeEx& theme, const std::filesystem::path& themeFile) {
  const auto beside = FindSibling(themeFile, kLogoExtension);
  return QImage(beside ? PathToQString(*beside) : ToQString(theme.LogoFile()));
}

}  // namespace

QImage DrawnThemePreview(const QString& themeFile, const QSize& size) {
  const std::filesystem::path file = ToPath(themeFile);
  TSDFThemeEx theme;
  try {
    theme.ReadFromFile(file);
  } catch (const std::exception&) {
    // An unreadable theme becomes a null image, so callers need no exception handling.
    return {};
  }
  TMockupPainter painter(theme.Layout());
  painter.Content.CaptionText = ToQString(theme.UrlText());
  painter.Content.Logo = LogoOf(theme, file);
  return painter.Render(size);
}

QImage ThemePreview(const QString& themeFile, const QSize& size) {
  if (const auto picture = FindSibling(ToPath(themeFile), kPreviewExtension)) {
    const QImage image(PathToQString(*picture));
    // A picture that does not load falls through to the drawn preview. Scaling fills size exactly,
    // even if that distorts the picture.
    if (!image.isNull()) return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  return DrawnThemePreview(themeFile, size);
}

}  // namespace pakton
