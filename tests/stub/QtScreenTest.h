#pragma once
// What the Qt screen tests share: a private X server at 96 dots per inch with Qt on it,
// pictures saved in the build folder for a person to look at, and waiting on the event loop.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>

#include <filesystem>
#include <functional>
#include <string>

#include "TestSupport.h"
#include "XvfbServer.h"
#include "gui/QtConvert.h"

namespace pakton::test {

inline std::filesystem::path BuildFolder() { return ProgramDir().parent_path(); }

inline void SaveInBuildFolder(const QImage& image, const std::string& name) {
  ASSERT_TRUE(image.save(PathToQString(BuildFolder() / name))) << name;
}

// Runs the event loop until condition holds (at most half a minute).
template <class TCondition>
bool WaitFor(TCondition condition) {
  const QDeadlineTimer deadline(30000);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// main() of a screen test: the X server first, then Qt on it (with what setUp adds), then
// the tests. Listing the tests needs neither.
inline int RunScreenTests(int argc, char** argv, const std::function<void()>& setUp = {}) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();  // CTest asking for the names
  TXvfbServer server(96);
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Velmora Pakton"));
  if (setUp) setUp();
  return RUN_ALL_TESTS();
}

}  // namespace pakton::test
