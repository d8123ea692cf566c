#include "gui/ColorDialogs.h"

#include <QColorDialog>

namespace pakton {

std::optional<QColor> TQtColorDialogs::ChooseColor(const QColor& initial, const QString& title) {
  QColorDialog dialog(initial, FParent);
  dialog.setWindowTitle(title);
  // The desktop's own dialog may not come back to a modal loop on every desktop.
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.selectedColor();
}

}  // namespace pakton
