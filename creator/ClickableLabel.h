#pragma once
// A label that answers a click, as the storage place and the file to execute do.

#include <QLabel>

namespace pakton {

class TClickableLabel : public QLabel {
  Q_OBJECT
public:
  TClickableLabel(const char* name, const QString& text, QWidget* parent = nullptr);

signals:
  void clicked();

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace pakton
