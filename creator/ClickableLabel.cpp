/*
 * Turns a text label into a click target that emits clicked() when the left button is released
 * while the pointer is still inside it.
 */
#include "creator/ClickableLabel.h"

#include <QMouseEvent>

namespace pakton {

TClickableLabel::TClickableLabel(const char* name, const QString& text, QWidget* parent) : QLabel(text, parent) {
  setObjectName(QString::fromLatin1(name));
  setCursor(Qt::PointingHandCursor);
}

void TClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace pakton
