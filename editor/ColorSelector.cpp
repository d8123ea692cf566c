/*
 * Implements a tool button that shows the current colour as its icon and offers a menu of fixed
 * colours and a dialog. User picks pass through Choose, which calls SetColor, so listeners get
 * ColorChanged, if the value differs, before Chosen.
 */
#include "editor/ColorSelector.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <array>
#include <utility>

#include "gui/ColorDialogs.h"
#include "gui/QtConvert.h"

namespace pakton {

namespace {

// The colour menu's entries, 0x00BBGGRR.
constexpr std::array<std::pair<const char*, TColor>, 16> kMenuColors{{
    {"Schwarz", 0x000000}, {"Kastanie", 0x000080}, {"Grün", 0x008000}, {"Oliv", 0x008080},
    {"Marine", 0x800000},  {"Lila", 0x800080},     {"Krickentengrün", 0x808000}, {"Grau", 0x808080},
    {"Silber", 0xC0C0C0},  {"Rot", 0x0000FF},      {"Limone", 0x00FF00}, {"Gelb", 0x00FFFF},
    {"Blau", 0xFF0000},    {"Fuchsie", 0xFF00FF},  {"Wasser", 0xFFFF00}, {"Weiß", 0xFFFFFF},
}};

QIcon Swatch(TColor color, QSize size) {
  QPixmap pixmap(size);
  pixmap.fill(ToQColor(color));
  QPainter painter(&pixmap);
  painter.setPen(Qt::darkGray);
  // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so it is
  // shrunk to stay inside the pixmap.
  painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
  return pixmap;
}

}  // namespace

TColorSelector::TColorSelector(TColorDialogs& dialogs, const QString& hint, QWidget* parent)
    : QToolButton(parent), FDialogs(dialogs), FHint(hint) {
  setToolTip(hint);
  setPopupMode(QToolButton::InstantPopup);
  setIconSize(QSize(32, 20));
  auto* menu = new QMenu(this);
  for (const auto& [name, color] : kMenuColors) {
    // The lambda keeps its own copy, which must outlast the loop.
    const TColor value = color;
    menu->addAction(Swatch(value, QSize(16, 16)), QString::fromUtf8(name), this, [this, value] { Choose(value); });
  }
  menu->addSeparator();
  menu->addAction(MoreColorsText(), this, &TColorSelector::ChooseFromDialog);
  setMenu(menu);
  // Needed for the first icon: SetColor with the initial value 0 would return early and draw
  // nothing.
  ShowColor();
}

void TColorSelector::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  ShowColor();
  emit ColorChanged(color);
}

void TColorSelector::Choose(TColor color) {
  SetColor(color);
  emit Chosen(color);
}

void TColorSelector::ChooseFromDialog() {
  // Without a chosen colour nothing changes and no signal is sent.
  if (const auto chosen = FDialogs.ChooseColor(ToQColor(FColor), FHint)) Choose(ToTColor(*chosen));
}

void TColorSelector::ShowColor() { setIcon(Swatch(FColor, iconSize())); }

}  // namespace pakton
