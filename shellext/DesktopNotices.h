#pragma once
// The notices shown as message boxes on the desktop; every notice also goes to standard
// error, which is all there is without a display.

#include <memory>
#include <string_view>

#include "ContextM.h"

class QApplication;

namespace pakton {

inline constexpr std::string_view kStartFailedText = "Fehler beim Ausführen von Velmora Pakton.";
inline constexpr std::string_view kStartFailedCaption = "Fehler";

class TDesktopNotices final : public TShellNotices {
public:
  TDesktopNotices(int& argc, char** argv);
  ~TDesktopNotices() override;

  void StartFailed(const std::string& reason) override;
  void ItemsSkipped(const std::vector<std::string>& items) override;

private:
  void ShowBox(const std::string& text, const std::string& caption, bool error);

  int& FArgc;
  char** FArgv;
  std::unique_ptr<QApplication> FApplication;  // made for the first box only
};

// A display that shows windows: an X or Wayland one, and no Qt platform that draws nowhere.
bool HasDisplay();

}  // namespace pakton
