#pragma once
// The wizard's seven pages: six steps to a package and the settings page, each with its
// names, its help context and what the toolbar shows on it.

#include <array>
#include <string>

namespace pakton {

enum TWizardState { wsFileSelect, wsTheme, wsTarget, wsEncryptedMessage, wsPasswort, wsFinish };
// The settings page follows the six steps in the page control.
inline constexpr int kSettingsPage = 6;
inline constexpr int kPageCount = 7;

struct TPageInfo {
  const char* PageName;   // objectName of the page
  const char* PanelName;  // objectName of its step panel
  const char* Caption;    // the page's header
};

extern const std::array<TPageInfo, kPageCount> kPages;

// The settings page's tabs, in order.
enum TSettingsTab { stAdministrator, stGeneral, stCompression, stGenerator };
inline constexpr int kSettingsTabCount = 4;

// The help page of a page (and, on the settings page, of its tab): "100" to "150" for
// the steps, "400" to "430" for the settings tabs, "15" for anything else.
std::string HelpContext(int page, int settingsTab);

// What the toolbar shows.
struct TToolbarState {
  bool BackEnabled = false;      // btnZurueck
  bool NextEnabled = false;      // btnWeiter
  bool FastJumpShown = false;    // btnFastJump
  bool FastJumpEnabled = false;
  std::string FastJumpCaption = "Nachricht";
  std::string FastJumpHint = "Direkt zur Nachrichteneingabe";
  bool SettingsShown = true;     // btnSettings
  bool SettingsOverlay = false;  // "OK" and "Hilfe" of the settings page instead of the steps
  std::string NextCaption = "Weiter";
  std::string QuitCaption = "Beenden";

  bool operator==(const TToolbarState&) const = default;
};

// The toolbar of a wizard that has just started, on its first page or with the settings
// page open: nothing to go back to, no step complete yet, no fast jump.
TToolbarState StartToolbar(bool settingsOpen, bool settingsButtonsShown);

}  // namespace pakton
