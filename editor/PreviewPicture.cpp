/*
 * Builds the sample content a theme's mock-up is drawn from, and turns the painter's drawing into
 * a picture of the wanted size.
 */
#include "editor/PreviewPicture.h"

#include "editor/LogoImage.h"

namespace pakton {

namespace {

const char* const kSampleInfoText =
    "Beispieltext: Hier zeigt das Paket seinen Infotext und nach dem Entschlüsseln die vertrauliche Nachricht.";

}  // namespace

TMockupContent MockupContent(const QString& caption, const QImage& logo) {
  TMockupContent content;
  content.CaptionText = caption;
  content.Logo = logo;
  content.InfoText = QString::fromUtf8(kSampleInfoText);
  return content;
}

QImage ResampledRender(const TMockupPainter& painter, const QSize& size) {
  const QImage drawn = painter.Render();
  // At equal size the painter's image goes back as drawn, in its own format; only a resampled one
  // is converted to RGB32.
  if (drawn.size() == size) return drawn;
  return ToQImage(ResampleLanczos3(ToLogoPixels(drawn), size.width(), size.height())).convertToFormat(QImage::Format_RGB32);
}

}  // namespace pakton
