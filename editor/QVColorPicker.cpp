/*
 * Reads colours off the screen by grabbing small blocks of it through Qt. While the timer runs,
 * each tick samples at the mouse pointer; SampleAt stores both colours before the signal goes out,
 * so a slot can fetch them through the getters. SampleAt also works without the timer.
 */
#include "editor/QVColorPicker.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

namespace pakton {

namespace {

constexpr int kDefaultInterval = 100;

}  // namespace

TQVColorPicker::TQVColorPicker(QObject* parent) : QObject(parent) {
  FTimer.setInterval(kDefaultInterval);
  connect(&FTimer, &QTimer::timeout, this, [this] {
    // A failed reading emits nothing, and the colours of the last good one stay.
    if (SampleAt(QCursor::pos())) emit OnTimer();
  });
}

void TQVColorPicker::SetEnabled(bool enabled) {
  if (enabled) FTimer.start();
  else FTimer.stop();
}

bool TQVColorPicker::SampleAt(const QPoint& global) {
  QScreen* screen = QGuiApplication::screenAt(global);
  if (!screen) return false;
  const QPoint local = global - screen->geometry().topLeft();
  // At the screen's corner, local (0, 0) asks for 3 x 3 pixels from (-1, -1), which the
  // intersection cuts to 2 x 2 from (0, 0).
  const QRect area = QRect(local - QPoint(1, 1), QSize(3, 3)) & QRect(QPoint(0, 0), screen->geometry().size());
  const QImage block =
      screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage().convertToFormat(QImage::Format_RGB32);
  if (block.isNull() || block.width() < area.width() || block.height() < area.height()) return false;
  int red = 0, green = 0, blue = 0;
  for (int y = 0; y < block.height(); ++y)
    for (int x = 0; x < block.width(); ++x) {
      const QRgb p = block.pixel(x, y);
      red += qRed(p), green += qGreen(p), blue += qBlue(p);
    }
  const int count = block.width() * block.height();
  // On a scaled screen the block holds more device pixels than asked for.
  const QPoint at = local - area.topLeft();
  // Scales the offset to device pixels: at factor 2 a 3 x 3 area arrives as 6 x 6, and offset 1
  // reads pixel 1 * 6 / 3 = 2.
  FColor = block.pixelColor(at.x() * block.width() / area.width(), at.y() * block.height() / area.height());
  FColor2 = QColor(red / count, green / count, blue / count);
  return true;
}

bool TQVColorPicker::ScreenReadable(QString* reason) {
  const QString platform = QGuiApplication::platformName();
  const auto refuse = [reason](const QString& why) {
    if (reason) *reason = why;
    return false;
  };
  if (platform.startsWith(QStringLiteral("wayland")))
    return refuse(QStringLiteral("Unter Wayland darf das Programm den Bildschirm nicht lesen. Starten Sie den Editor "
                                 "mit QT_QPA_PLATFORM=xcb (XWayland), um die Pipette zu benutzen."));
  QScreen* screen = QGuiApplication::primaryScreen();
  // The null test must stay before the grab of one pixel, which serves as the probe.
  if (platform != QStringLiteral("xcb") || !screen || screen->grabWindow(0, 0, 0, 1, 1).isNull())
    return refuse(QStringLiteral("Der Bildschirm kann in dieser Sitzung nicht gelesen werden."));
  return true;
}

}  // namespace pakton
