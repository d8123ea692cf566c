#pragma once
// The pipette: a button that reacts to the left and the right mouse button, and the picking
// it starts. While picking, the button holds the mouse and the keyboard, the window stays on
// top, and every reading of the screen colour picker goes to the chosen target; the next
// click anywhere or Escape ends it.

#include <QToolButton>

#include <functional>

#include "documents/UlayoutEx.h"
#include "editor/EditorTools.h"
#include "editor/QVColorPicker.h"

namespace pakton {

class TPipetteButton : public QToolButton {
  Q_OBJECT
public:
  explicit TPipetteButton(QWidget* parent = nullptr);

signals:
  void Pressed(TMouseButton button);

protected:
  void mousePressEvent(QMouseEvent* event) override;
};

class TPipette : public QObject {
  Q_OBJECT
public:
  explicit TPipette(QObject* parent = nullptr);

  bool Active() const { return FGrabber != nullptr; }
  // Starts picking; grabber takes the mouse and the keyboard, target each colour read.
  void Start(QWidget* grabber, std::function<void(TColor)> target);
  void Stop();
  TQVColorPicker& Picker() { return FPicker; }

signals:
  void Stopped();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void StayOnTop(QWidget* window, bool on);

  TQVColorPicker FPicker;
  QWidget* FGrabber = nullptr;
  std::function<void(TColor)> FTarget;
};

}  // namespace pakton
