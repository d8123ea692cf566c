/*
 * Asks for one line of text in a modal box with fixed button labels. An empty text that was
 * accepted comes back as an empty string, not as nullopt.
 */
#include "gui/InputBoxes.h"

#include <QInputDialog>

namespace pakton {

std::optional<QString> TQtInputBoxes::InputText(const QString& caption, const QString& prompt,
                                                const QString& initial) {
  QInputDialog dialog(FParent);
  dialog.setWindowTitle(caption);
  dialog.setLabelText(prompt);
  dialog.setTextValue(initial);
  dialog.setOkButtonText(QStringLiteral("OK"));
  dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue();
}

}  // namespace pakton
