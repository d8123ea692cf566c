/*
 * Asks for a font in a modal Qt dialog, preset with the current one; only an accepted dialog
 * returns a font.
 */
#include "editor/FontDialogs.h"

#include <QFontDialog>

namespace pakton {

std::optional<QFont> TQtFontDialogs::ChooseFont(const QFont& initial) {
  QFontDialog dialog(initial, FParent);
  dialog.setWindowTitle(QStringLiteral("Schrift"));
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.selectedFont();
}

}  // namespace pakton
