/*
 * Shows modal message boxes and translates Qt's buttons into the program's own answers. The three
 * public methods differ only in the buttons they request and in how they read the result; Run
 * builds the box, labels its buttons and waits for it to close.
 */
#include "gui/MessageBoxes.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <utility>

namespace pakton {

namespace {

// biNone leaves the switch and ends at NoIcon, as would a value outside the enum.
QMessageBox::Icon ToQtIcon(TBoxIcon icon) {
  switch (icon) {
    case TBoxIcon::biInformation: return QMessageBox::Information;
    case TBoxIcon::biWarning: return QMessageBox::Warning;
    case TBoxIcon::biError: return QMessageBox::Critical;
    case TBoxIcon::biQuestion: return QMessageBox::Question;
    case TBoxIcon::biNone: break;
  }
  return QMessageBox::NoIcon;
}

// One table of labels serves every set of buttons: box.button gives null for a button the box does
// not have, and the loop passes over it.
QMessageBox::StandardButton Run(QWidget* parent, const QString& text, const QString& caption,
                                TBoxIcon icon, QMessageBox::StandardButtons buttons) {
  QMessageBox box(ToQtIcon(icon), caption, text, buttons, parent);
  // The programs speak German whatever the desktop's language.
  for (const auto& [button, label] : {std::pair{QMessageBox::Yes, "Ja"}, {QMessageBox::No, "Nein"},
                                      {QMessageBox::Cancel, "Abbrechen"}, {QMessageBox::Ok, "OK"}})
    if (QAbstractButton* shown = box.button(button)) shown->setText(QString::fromUtf8(label));
  // Without a parent to stay above, the box must not hide behind other windows.
  if (!parent) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  // With standard buttons, exec returns the value of the button that ended the box, so the cast is
  // valid.
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

void TQtMessageBoxes::Show(const QString& text, const QString& caption, TBoxIcon icon) {
  Run(FParent, text, caption, icon, QMessageBox::Ok);
}

bool TQtMessageBoxes::AskYesNo(const QString& text, const QString& caption, TBoxIcon icon) {
  // Only Yes counts as consent; every other result is a no.
  return Run(FParent, text, caption, icon, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

TAnswer TQtMessageBoxes::AskYesNoCancel(const QString& text, const QString& caption, TBoxIcon icon) {
  switch (Run(FParent, text, caption, icon, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes: return TAnswer::anYes;
    case QMessageBox::No: return TAnswer::anNo;
    // Cancel has no case of its own: it shares this branch with any other result, so nothing
    // unexpected is taken for a yes or no.
    default: return TAnswer::anCancel;
  }
}

}  // namespace pakton
