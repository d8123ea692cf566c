#pragma once
// What the Qt tests share: theme files made on the spot, and a Qt Test main that runs
// offscreen unless told otherwise.

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QtTest>

#include <filesystem>
#include <string>

#include "documents/USDFThemeEx.h"
#include "gui/QtConvert.h"

namespace pakton::test {

// A new theme (the defaults of a new layout) saved as folder/name.
inline std::filesystem::path WriteTheme(const std::filesystem::path& folder, const std::string& name,
                                        TTemplate kind = tmplNormal) {
  TSDFThemeEx theme;
  theme.SetTemplate(kind);
  theme.SetThemeName(std::filesystem::path(name).stem());
  theme.WriteToFile(folder / name);
  return folder / name;
}

// A picture of one colour, written in the format its name's extension says.
inline void WritePicture(const std::filesystem::path& file, QColor color, QSize size = {300, 160}) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  QVERIFY(image.save(PathToQString(file), QFileInfo(PathToQString(file)).suffix().toUpper().toLatin1()));
}

// Types text of any script as key presses carrying it (QTest::keyClicks knows ASCII only).
inline void TypeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}

}  // namespace pakton::test

// Qt Test's main, on the offscreen platform unless QT_QPA_PLATFORM says another.
#define PAKTON_QTEST_MAIN(TestClass)                                        \
  int main(int argc, char** argv) {                                         \
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                     \
      qputenv("QT_QPA_PLATFORM", "offscreen");                              \
    QApplication app(argc, argv);                                           \
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora Pakton")); \
    TestClass test;                                                         \
    return QTest::qExec(&test, argc, argv);                                 \
  }
