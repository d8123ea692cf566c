#include "editor/Pipette.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include "gui/QtConvert.h"

namespace pakton {

namespace {

// The window leaves the top a moment after the pick, so the click that ended it does not
// fall to a window behind.
constexpr int kStayOnTopAfter = 300;

}  // namespace

TPipetteButton::TPipetteButton(QWidget* parent) : QToolButton(parent) {
  setText(QStringLiteral("Pipette"));
  QString reason;
  if (TQVColorPicker::ScreenReadable(&reason)) {
    setToolTip(QStringLiteral("Pipette: eine Farbe vom Bildschirm aufnehmen (Klick oder Esc beendet)"));
  } else {
    setEnabled(false);
    setToolTip(reason);
  }
}

void TPipetteButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit Pressed(TMouseButton::mbLeft);
  else if (event->button() == Qt::RightButton) emit Pressed(TMouseButton::mbRight);
  else QToolButton::mousePressEvent(event);
}

TPipette::TPipette(QObject* parent) : QObject(parent), FPicker(this) {
  connect(&FPicker, &TQVColorPicker::OnTimer, this, [this] {
    if (FTarget) FTarget(ToTColor(FPicker.Color()));
  });
}

void TPipette::Start(QWidget* grabber, std::function<void(TColor)> target) {
  Stop();
  FGrabber = grabber;
  FTarget = std::move(target);
  grabber->installEventFilter(this);
  grabber->grabMouse(Qt::CrossCursor);
  grabber->grabKeyboard();
  StayOnTop(grabber->window(), true);
  FPicker.SetEnabled(true);
}

void TPipette::Stop() {
  if (!FGrabber) return;
  FPicker.SetEnabled(false);
  QWidget* grabber = FGrabber;
  FGrabber = nullptr;
  FTarget = nullptr;
  grabber->removeEventFilter(this);
  grabber->releaseMouse();
  grabber->releaseKeyboard();
  QTimer::singleShot(kStayOnTopAfter, this, [this, window = QPointer<QWidget>(grabber->window())] {
    if (window && !Active()) StayOnTop(window, false);
  });
  emit Stopped();
}

bool TPipette::eventFilter(QObject* watched, QEvent* event) {
  if (watched != FGrabber) return false;
  const bool escape = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
  if (event->type() == QEvent::MouseButtonPress || escape) {
    Stop();
    return true;
  }
  // While picking, the grabber's own release and keys do nothing else.
  return event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyPress;
}

// Through the native window, so the window is not made anew (as a change of the widget's
// flags would).
void TPipette::StayOnTop(QWidget* window, bool on) {
  if (QWindow* handle = window->windowHandle()) handle->setFlag(Qt::WindowStaysOnTopHint, on);
}

}  // namespace pakton
