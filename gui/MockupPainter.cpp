/*
 * Draws a picture of the stub's window from a layout. The constructor turns the layout into FLook;
 * Paint fills the picture and walks kPaintOrder, and PaintElement picks the drawing for each
 * element. Places come from WindowRect, which shifts the element's bounds below the caption bar.
 * Content supplies what FLook does not hold, such as the logo, the texts, the target folder and
 * the progress. Render paints into an image of the window's own size, and its other form scales
 * that image.
 */
#include "gui/MockupPainter.h"

#include <QFont>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <array>

#include "gui/QtConvert.h"
#include "look/LayoutLook.h"

namespace pakton {

namespace {

using enum TWindowElement;

// The stub's drawing order (its controls' order), so overlapping elements cover alike.
constexpr std::array kPaintOrder{
    weBackground, weCaptionBar,   weLogo,       wePasswordLabel,  wePathLabel,
    weStatusLine, weWebLink,      wePasswordField, wePathField,   wePathButton,
    wePasswordButton, weOKButton, weImportButton, weCancelButton, weInfoBox,
    weProgress,   weVoiceButton};

// The toolkit colours the stub draws its buttons' frames and the speaker with.
constexpr TColor kFrameLight = 0xFFFFFF;
constexpr TColor kFrameShadow = 0xA0A0A0;
constexpr TColor kDefaultFrame = 0x646464;
constexpr TColor kSpeakerInk = 0x555555;
// The toolkit's usual text size, where a part of the window has no font of its own.
constexpr int kNormalTextSize = 14;

// Sizes are pixels, not points. A size of 0 or less becomes 14, since Qt refuses such pixel sizes,
// and an empty face leaves Qt's default family.
QFont FontOf(const TFontLook& look) {
  QFont font;
  if (!look.Face.empty()) font.setFamily(ToQString(look.Face));
  font.setPixelSize(look.Size > 0 ? look.Size : kNormalTextSize);
  font.setBold(look.Bold);
  font.setItalic(look.Italic);
  font.setUnderline(look.Underline);
  font.setStrikeOut(look.StrikeOut);
  return font;
}

QRect ToQRect(const TRect& rect) { return {rect.Left, rect.Top, rect.Width, rect.Height}; }

// The gradient's colour on one row: each channel from start to end, in whole steps.
QColor GradientRow(TColor start, TColor end, int row, int rows) {
  // The last row reaches the end colour exactly. The lower bound of 1 avoids a division by zero
  // for a single row, which takes the start colour.
  const int steps = std::max(1, rows - 1);
  const auto mix = [&](int shift) {
    const int a = static_cast<int>((start >> shift) & 0xFF), b = static_cast<int>((end >> shift) & 0xFF);
    // Multiplied before dividing, or the fraction would be lost: from 0 to 255 over 5 rows, row 1
    // gives 255 * 1 / 4 = 63 and row 4 gives 255.
    return a + (b - a) * row / steps;
  };
  // A TColor holds red in its lowest byte, then green, then blue, hence the shifts 0, 8 and 16 for
  // QColor's order.
  return QColor(mix(0), mix(8), mix(16));
}

// A colour blended over another, weight 1 for all of it, in single precision and cut to
// whole channels, as the stub's toolkit blends.
QColor Blend(TColor over, TColor under, float weight) {
  const auto channel = [&](int shift) {
    // The cast cuts and does not round: 0 over 255 at weight 0.5 gives 127.
    return static_cast<int>(static_cast<float>((over >> shift) & 0xFF) * weight +
                            static_cast<float>((under >> shift) & 0xFF) * (1 - weight));
  };
  return QColor(channel(0), channel(8), channel(16));
}

// The toolkit keeps a left-aligned label 3 pixels from the sides of a box wider than 11.
QRect LabelText(const QRect& box) { return box.width() > 11 ? box.adjusted(3, 0, -3, 0) : box; }

void PaintLabel(QPainter& painter, const TLabelLook& label, const QRect& box) {
  if (!label.Visible) return;
  painter.setFont(FontOf(label.Font));
  painter.setPen(ToQColor(label.Font.Color));
  painter.drawText(LabelText(box), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, ToQString(label.Caption));
}

void PaintEdit(QPainter& painter, const TEditLook& edit, const QRect& box, const QString& text) {
  // The field is filled even without text, so an empty one still shows as a box.
  painter.fillRect(box, ToQColor(edit.Color));
  if (text.isEmpty()) return;
  painter.setFont(FontOf(edit.Font));
  painter.setPen(ToQColor(edit.Font.Color));
  painter.drawText(box.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

// A flat push button: the default button's dark outline, a thin raised frame, the back
// colour, and the caption centred and wrapped.
void PaintButton(QPainter& painter, const TButtonLook& button, QRect box, bool isDefault) {
  if (box.isEmpty()) return;
  if (isDefault) {
    painter.setPen(ToQColor(kDefaultFrame));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so both are
    // reduced to stay inside the box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    box.adjust(1, 1, -1, -1);
  }
  // The frame is what three fills leave uncovered. In a box of 20 by 10 the shadow fills
  // everything, the light 19 by 9 and the back colour the inner 18 by 8, so light remains at the
  // left and top, shadow at the right and bottom. The order matters.
  painter.fillRect(box, ToQColor(kFrameShadow));
  painter.fillRect(box.adjusted(0, 0, -1, -1), ToQColor(kFrameLight));
  box.adjust(1, 1, -1, -1);
  painter.fillRect(box, ToQColor(button.BackColor));
  painter.setFont(FontOf(button.Font));
  painter.setPen(ToQColor(button.Font.Color));
  painter.drawText(box.adjusted(1, 1, -1, -1), Qt::AlignCenter | Qt::TextWordWrap, ToQString(button.Caption));
}

}  // namespace

// The help button exists only if the layout's help address is not empty after AddressOrEmpty.
TMockupPainter::TMockupPainter(const TSDFLayoutEx& layout, double dpi)
    : FLook(ApplyLayout(layout, dpi)),
      FHelpButton(!AddressOrEmpty(GetLang(layout, miHelpAddress)).empty()) {}

std::span<const TWindowElement> TMockupPainter::PaintOrder() { return kPaintOrder; }

// Bounds count from below the caption bar: with a bar of 30, an element at top 10 lies at 40 in
// the picture.
QRect TMockupPainter::WindowRect(TWindowElement element) const {
  return ToQRect(ElementBounds(FLook, element)).translated(0, FLook.CaptionHeight);
}

void TMockupPainter::Paint(QPainter& painter) const {
  // The elements leave their pens, brushes and fonts set. Each sets what it needs itself, and the
  // restore gives the caller its painter back as it was.
  painter.save();
  painter.fillRect(QRect(QPoint(0, 0), Size()), ToQColor(FLook.GradientStart));
  for (const TWindowElement element : kPaintOrder) PaintElement(painter, element);
  painter.restore();
}

void TMockupPainter::PaintElement(QPainter& painter, TWindowElement element) const {
  // The caption bar and the background do not use this box; they take their measures from FLook.
  const QRect box = WindowRect(element);
  switch (element) {
    case weCaptionBar: PaintCaptionBar(painter); break;
    case weBackground: PaintBackground(painter); break;
    case weLogo: PaintLogo(painter, box); break;
    case wePasswordLabel: PaintLabel(painter, FLook.PasswordLabel, box); break;
    case wePathLabel: PaintLabel(painter, FLook.PathLabel, box); break;
    case weStatusLine: PaintLabel(painter, FLook.StatusLine, box); break;
    case weWebLink: PaintLabel(painter, FLook.HelpLink, box); break;
    // No text is passed, so the password field stays blank, while the path field shows the target
    // folder.
    case wePasswordField: PaintEdit(painter, FLook.Password, box, {}); break;
    case wePathField: PaintEdit(painter, FLook.Path, box, Content.TargetFolder); break;
    case wePathButton: PaintButton(painter, FLook.PathButton, box, false); break;
    case wePasswordButton: PaintButton(painter, FLook.PasswordButton, box, false); break;
    case weOKButton: PaintButton(painter, FLook.OK, box, true); break;
    case weImportButton: PaintButton(painter, FLook.Import, box, false); break;
    case weCancelButton: PaintButton(painter, FLook.Cancel, box, false); break;
    case weInfoBox:
      painter.fillRect(box, ToQColor(FLook.InfoBack));
      // The info box has no font in the look, so the normal size goes through FollowWidth.
      painter.setFont(FontOf({.Size = FLook.FollowWidth(kNormalTextSize)}));
      painter.setPen(Qt::black);
      painter.drawText(box.adjusted(4, 4, -4, -4), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       Content.InfoText);
      break;
    case weProgress: PaintProgress(painter, box); break;
    case weVoiceButton:
      if (Content.VoiceButton) PaintSpeaker(painter, box);
      break;
    case weUserLabel:
    case weUserField:
      break;  // carried by the layout, never shown
  }
}

void TMockupPainter::PaintCaptionBar(QPainter& painter) const {
  const int height = FLook.CaptionHeight;
  const QRect bar(0, 0, FLook.Width, height);
  painter.fillRect(bar, ToQColor(FLook.CaptionBack));
  painter.setFont(FontOf(FLook.CaptionFont));
  painter.setPen(ToQColor(FLook.CaptionFont.Color));
  painter.save();
  // Keeps a long title inside the bar. The inner save and restore end the clipping before the help
  // button is drawn, which then covers the title's end.
  painter.setClipRect(bar);
  painter.drawText(LabelText(bar), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral(" ") + Content.CaptionText);
  painter.restore();
  // A square as high as the bar, at the right edge: width 400 and height 30 put it at x 370.
  if (FHelpButton)
    PaintButton(painter, FLook.Help, QRect(FLook.Width - height, 0, height, height), false);
}

void TMockupPainter::PaintBackground(QPainter& painter) const {
  // The look's height includes the caption bar, so the gradient starts below it and runs over the
  // remaining rows only.
  const int top = FLook.CaptionHeight, rows = FLook.Height - top;
  for (int row = 0; row < rows; ++row)
    painter.fillRect(0, top + row, FLook.Width, 1, GradientRow(FLook.GradientStart, FLook.GradientEnd, row, rows));
}

// Scaled to fit the box with its proportions kept, larger or smaller, and centred; taken
// pixel by pixel like the stub's copy.
void TMockupPainter::PaintLogo(QPainter& painter, const QRect& box) const {
  const QImage& logo = Content.Logo;
  if (logo.isNull() || box.isEmpty()) return;
  // The smaller ratio makes both sides fit: a logo of 200 by 100 in a box of 100 by 100 gets 0.5,
  // is drawn 100 by 50 and starts 25 pixels down.
  const double scale = std::min(static_cast<double>(box.width()) / logo.width(),
                                static_cast<double>(box.height()) / logo.height());
  // Adding 0.5 rounds to the nearest pixel, and the minimum of 1 keeps a very flat logo from
  // vanishing: height 1 at scale 0.1 would become 0.
  const QSize size(std::max(1, static_cast<int>(logo.width() * scale + 0.5)),
                   std::max(1, static_cast<int>(logo.height() * scale + 0.5)));
  // The size already has the right proportions, so Qt need not keep them.
  const QImage fitted = logo.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  painter.save();
  painter.setClipRect(box);
  painter.drawImage(box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2, fitted);
  painter.restore();
}

// The bar grows from the left, or from the bottom when vertical; in marquee mode five
// bullets stand at the start of their run.
void TMockupPainter::PaintProgress(QPainter& painter, const QRect& box) const {
  // Also protects the marquee below, which divides by the width.
  if (box.isEmpty()) return;
  painter.fillRect(box, ToQColor(FLook.GradientStart));
  const QColor color = ToQColor(FLook.ProgressColor);
  if (FLook.MarqueeMode) {
    const int size = std::max(2, box.height() - 4);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The remainder wraps bullets that would start past the bar. At height 20 they are 16 wide and
    // 20 apart; in a bar 50 wide the fourth would start at 60 and moves to 10.
    for (int i = 0; i < 5; ++i)
      painter.drawEllipse(box.x() + i * (size + 4) % box.width(), box.y() + (box.height() - size) / 2, size, size);
    painter.restore();
    return;
  }
  // Progress outside 0 to 100 would otherwise draw beyond the bar.
  const int percent = std::clamp(Content.Progress, 0, 100);
  if (FLook.VerticalProgress) {
    const int filled = box.height() * percent / 100;
    // QRect's bottom is the last row inside, hence the 1. With top 10, height 40 and 25 percent,
    // 10 rows are filled, from 40 to 49.
    painter.fillRect(box.x(), box.bottom() + 1 - filled, box.width(), filled, color);
  } else {
    painter.fillRect(box.x(), box.y(), box.width() * percent / 100, box.height(), color);
  }
}

// A speaker on white, both tinted by the caption colour at 100 of 255.
void TMockupPainter::PaintSpeaker(QPainter& painter, const QRect& box) const {
  if (box.isEmpty()) return;
  constexpr float kTint = 100.0f / 255.0f;
  painter.fillRect(box, Blend(FLook.CaptionBack, 0xFFFFFF, kTint));
  const QColor ink = Blend(FLook.CaptionBack, kSpeakerInk, kTint);
  // The unit for the whole figure, an eighth of the shorter side: a box of 40 by 32 gives 4. The
  // speaker is 6 units wide and high, which leaves a margin from 8 pixels up.
  const int u = std::max(1, std::min(box.width(), box.height()) / 8);
  const int cx = box.x() + box.width() / 2, cy = box.y() + box.height() / 2;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(cx - 3 * u, cy - u, 2 * u, 2 * u, ink);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  painter.drawPolygon(QPolygon({QPoint(cx - u, cy - u), QPoint(cx + u, cy - 3 * u),
                                QPoint(cx + u, cy + 3 * u), QPoint(cx - u, cy + u)}));
  painter.setPen(QPen(ink, 1));
  painter.setBrush(Qt::NoBrush);
  // Qt counts arc angles in sixteenths of a degree: from -60 over 120 degrees, so both sound waves
  // open to the right.
  painter.drawArc(QRect(cx, cy - 2 * u, 2 * u, 4 * u), -60 * 16, 120 * 16);
  painter.drawArc(QRect(cx, cy - 3 * u, 3 * u, 6 * u), -60 * 16, 120 * 16);
  painter.restore();
}

QImage TMockupPainter::Render() const {
  // A new QImage has undefined pixels; the fill at the start of Paint covers them all.
  QImage image(Size(), QImage::Format_RGB32);
  QPainter painter(&image);
  Paint(painter);
  return image;
}

QImage TMockupPainter::Render(const QSize& size) const {
  // Painted at full size first, so line breaks and frames match the unscaled picture. The
  // proportions follow the requested size, not the window.
  return Render().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace pakton
