#pragma once
// TQVColorPicker: the screen colour picker. While enabled, it reads the screen under the
// mouse pointer every Interval milliseconds: Color is the pixel there, Color2 the average of
// the 3 x 3 pixels around it (at the screen's edges, of those that exist), and OnTimer
// follows each reading.

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QTimer>

namespace pakton {

class TQVColorPicker : public QObject {
  Q_OBJECT
public:
  explicit TQVColorPicker(QObject* parent = nullptr);

  int Interval() const { return FTimer.interval(); }
  void SetInterval(int milliseconds) { FTimer.setInterval(milliseconds); }
  bool Enabled() const { return FTimer.isActive(); }
  void SetEnabled(bool enabled);

  QColor Color() const { return FColor; }
  QColor Color2() const { return FColor2; }

  // Reads the screen around a point of the desktop now; false when it cannot be read.
  bool SampleAt(const QPoint& global);

  // Whether this session lets a program read the screen (X11, XWayland); otherwise
  // reason says why, in words for the user.
  static bool ScreenReadable(QString* reason = nullptr);

signals:
  void OnTimer();

private:
  QTimer FTimer;
  QColor FColor, FColor2;
};

}  // namespace pakton
