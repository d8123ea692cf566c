/*
 * Tells the user about failed starts and skipped items. Both notices write to standard error first
 * and then call ShowBox, which returns at once when HasDisplay finds nowhere to show a window. Qt
 * is thus started only when a box is really due, and a run without notices never pays for it.
 */
#include "DesktopNotices.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdlib>
#include <iostream>

#include "platform/Text.h"

namespace pakton {

namespace {

constexpr std::string_view kSkippedText =
    "Diese Elemente liegen nicht auf diesem Rechner oder haben einen Zeilenumbruch im Namen "
    "und werden nicht übernommen:";
constexpr std::string_view kSkippedCaption = "Velmora Pakton";

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

bool HasDisplay() {
  // Only the beginning is compared, because Qt lets options follow the platform's name after a
  // colon.
  if (const char* platform = std::getenv("QT_QPA_PLATFORM");
      platform && (StartsWithAscii(platform, "offscreen") || StartsWithAscii(platform, "minimal")))
    return false;
  return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

TDesktopNotices::TDesktopNotices(int& argc, char** argv) : FArgc(argc), FArgv(argv) {}

// Defined here because the header only declares QApplication, and the unique_ptr needs the whole
// type to delete it.
TDesktopNotices::~TDesktopNotices() = default;

void TDesktopNotices::StartFailed(const std::string& reason) {
  std::cerr << "VMPSHL4: " << kStartFailedText << " (" << reason << ")\n";
  ShowBox(std::string(kStartFailedText), std::string(kStartFailedCaption), true);
}

void TDesktopNotices::ItemsSkipped(const std::vector<std::string>& items) {
  std::string text(kSkippedText);
  for (const std::string& item : items) text.append("\n").append(item);
  std::cerr << "VMPSHL4: " << text << "\n";
  ShowBox(text, std::string(kSkippedCaption), false);
}

void TDesktopNotices::ShowBox(const std::string& text, const std::string& caption, bool error) {
  if (!HasDisplay()) return;
  // Qt allows one application object at a time, so the first box's object is kept for later ones.
  // It holds on to FArgc by reference, so the caller's argc must outlive this object.
  if (!FApplication) {
    FApplication = std::make_unique<QApplication>(FArgc, FArgv);
    QApplication::setApplicationName(QStringLiteral("VMPSHL4"));
    QApplication::setDesktopFileName(QStringLiteral("velmora-pakton"));
  }
  QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Warning, QString::fromStdString(caption),
                  QString::fromStdString(text), QMessageBox::Ok);
  // No window of ours to stay above: the box must not hide behind the file manager.
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
}

}  // namespace pakton
