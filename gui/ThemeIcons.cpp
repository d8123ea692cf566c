/*
 * Draws a theme's item icon as a rounded 16-pixel swatch with a lighter highlight, in a colour
 * chosen by index.
 */
#include "gui/ThemeIcons.h"

#include <QPainter>
#include <QPixmap>

#include <array>

#include "gui/ThemeList.h"

namespace pakton {

QIcon ThemeIcon(int index) {
  static const std::array<QColor, kThemeIconCount> kColors{
      QColor(0x8B, 0x1A, 0x1A), QColor(0x1F, 0x6F, 0x8B), QColor(0xD9, 0x8C, 0x1F),
      QColor(0x3B, 0x7A, 0x3B), QColor(0x6A, 0x4C, 0x9C)};
  // The remainder of a negative index is negative in C++, hence the second step: -1 gives -1 + 5 =
  // 4, and 7 gives 2.
  const QColor color = kColors[static_cast<size_t>(((index % kThemeIconCount) + kThemeIconCount) % kThemeIconCount)];
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(color.darker(140));
  painter.setBrush(color);
  painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color.lighter(160));
  painter.drawRoundedRect(QRectF(4, 4, 5, 5), 1.5, 1.5);
  return QIcon(pixmap);
}

}  // namespace pakton
