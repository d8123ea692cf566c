#pragma once
// Draws the stub's window for a layout record with QPainter: caption bar, gradient, labels,
// fields, flat buttons, info box, progress, logo and speaker, placed by common/look with the
// stub's numbers and painted by the stub's rules. The theme editor's mock-up and every
// theme preview are drawn here, so they show what a recipient will see.

#include <QImage>
#include <QSize>
#include <QString>

#include <span>

#include "documents/UlayoutEx.h"
#include "look/WindowElements.h"
#include "look/WindowLook.h"

class QPainter;

namespace pakton {

// What the window shows besides its layout.
struct TMockupContent {
  QString CaptionText;      // the caption bar's text (a theme's UrlText)
  QImage Logo;              // fitted into the logo box as the stub fits it
  QString InfoText;         // plain text in the info box
  QString TargetFolder;     // the target-folder field's text
  int Progress = 100;       // percent of the progress bar; the bullets of marquee mode ignore it
  bool VoiceButton = true;  // the stub shows the speaker when a package has a voice note
};

class TMockupPainter {
public:
  // dpi scales the window as the stub scales it on a screen of that resolution.
  explicit TMockupPainter(const TSDFLayoutEx& layout, double dpi = kDesignDpi);

  TMockupContent Content;

  // The elements in the stub's drawing order, the lowest first: a point belongs to the last
  // of them whose rectangle holds it.
  static std::span<const TWindowElement> PaintOrder();

  const TWindowLook& Look() const { return FLook; }
  QSize Size() const { return {FLook.Width, FLook.Height}; }

  // The whole window, its top-left corner at the painter's origin.
  void Paint(QPainter& painter) const;
  // One element at its place in the window; the caption bar brings its help button.
  void PaintElement(QPainter& painter, TWindowElement element) const;

  QImage Render() const;
  // Drawn at Size(), then resampled to size (proportions not kept), as previews are made.
  QImage Render(const QSize& size) const;

private:
  void PaintCaptionBar(QPainter& painter) const;
  void PaintBackground(QPainter& painter) const;
  void PaintLogo(QPainter& painter, const QRect& box) const;
  void PaintProgress(QPainter& painter, const QRect& box) const;
  void PaintSpeaker(QPainter& painter, const QRect& box) const;
  // The element's rectangle in the window (below the caption bar).
  QRect WindowRect(TWindowElement element) const;

  TWindowLook FLook;
  bool FHelpButton;
};

}  // namespace pakton
