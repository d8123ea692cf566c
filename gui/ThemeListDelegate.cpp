/*
 * Paints a row of the theme list directly, without the style's own item drawing. The item data
 * roles decide the path: a header gets its background, a line and bold text, and other rows get a
 * background, an icon and text with the filter matches marked. Painter state is saved on entry and
 * restored on both ways out, so one row's pen and font do not leak into the next.
 */
#include "gui/ThemeListDelegate.h"

#include <QPainter>
#include <QTextLayout>

namespace pakton {

namespace {

const QColor kHeaderBack(0xE2, 0xE7, 0xEE);
const QColor kHeaderLine(0xA9, 0xB4, 0xC2);
const QColor kBandBack(0xF3, 0xF5, 0xF8);
const QColor kSelectedBack(0xCC, 0xE4, 0xF7);
const QColor kMatchColor(0x80, 0x00, 0x00);  // maroon

// One line of text with the matched pieces in bold maroon, vertically centred in box.
void DrawMatchedText(QPainter& painter, const QRect& box, const QString& text, const QFont& font,
                     const QVariantList& matches) {
  QTextLayout layout(text, font);
  QList<QTextLayout::FormatRange> formats;
  for (const QVariant& match : matches) {
    // The point is not a position: x carries the start and y the length.
    const QPoint range = match.toPoint();
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    format.setForeground(kMatchColor);
    formats.append({range.x(), range.y(), format});
  }
  // Set before the line is laid out, because bold pieces are wider and change what fits.
  layout.setFormats(formats);
  layout.beginLayout();
  // Just one line is created, so text that does not fit the width is not continued below.
  QTextLine line = layout.createLine();
  line.setLineWidth(box.width());
  layout.endLayout();
  layout.draw(&painter, QPointF(box.left(), box.top() + (box.height() - line.height()) / 2));
}

}  // namespace

void TThemeListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  painter->save();
  const QRect box = option.rect;
  const QString text = index.data(Qt::DisplayRole).toString();
  if (index.data(trHeader).toBool()) {
    painter->fillRect(box, kHeaderBack);
    painter->setPen(kHeaderLine);
    painter->drawLine(box.bottomLeft(), box.bottomRight());
    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(option.palette.color(QPalette::Active, QPalette::Text));  // headers are disabled items
    painter->drawText(box.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
    return;
  }
  const bool selected = option.state & QStyle::State_Selected;
  // Selection wins over the band colour, and the band over the plain background.
  painter->fillRect(box, selected ? kSelectedBack
                                  : index.data(trBanded).toBool() ? kBandBack
                                                                  : option.palette.color(QPalette::Base));
  // In a row 20 pixels high the icon sits 2 pixels down. It ends at left + 20, and the text starts
  // at left + 26.
  const QRect iconBox(box.left() + 4, box.top() + (box.height() - 16) / 2, 16, 16);
  index.data(Qt::DecorationRole).value<QIcon>().paint(painter, iconBox);
  // Text outside the matched ranges has no colour of its own and takes this pen.
  painter->setPen(option.palette.color(QPalette::Text));
  DrawMatchedText(*painter, box.adjusted(iconBox.width() + 10, 0, -4, 0), text, option.font,
                  index.data(trMatches).toList());
  painter->restore();
}

}  // namespace pakton
