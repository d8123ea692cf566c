#pragma once
// A colour selector of the tool bar: a button showing its colour, with a menu of the
// usual colours and an entry for further colours that opens the colour dialog.

#include <QToolButton>

#include "documents/UlayoutEx.h"

namespace pakton {

class TColorDialogs;

class TColorSelector : public QToolButton {
  Q_OBJECT
public:
  TColorSelector(TColorDialogs& dialogs, const QString& hint, QWidget* parent = nullptr);

  TColor Color() const { return FColor; }
  // Shows color; emits ColorChanged when it differs.
  void SetColor(TColor color);

  // The entry that opens the colour dialog.
  static QString MoreColorsText() { return QStringLiteral("Weitere Farben..."); }

signals:
  void ColorChanged(TColor color);
  // The user picked color from the menu or the dialog (also when it did not change).
  void Chosen(TColor color);

private:
  void Choose(TColor color);
  void ChooseFromDialog();
  void ShowColor();

  TColorDialogs& FDialogs;
  QString FHint;
  TColor FColor = 0;
};

}  // namespace pakton
