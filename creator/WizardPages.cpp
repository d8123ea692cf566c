/*
 * Holds the table of page names and picks help pages and the toolbar's starting state from page
 * numbers.
 */
#include "creator/WizardPages.h"

namespace pakton {

// Indexed by TWizardState, with the settings page last at kSettingsPage (6).
const std::array<TPageInfo, kPageCount> kPages = {{
    {"aopFiles", "pnlDateiauswahlStep", "Dateien"},
    {"aopTheme", "pnlThemeStep", "Thema"},
    {"aopName", "pnlPaketNameStep", "Paketname/E-Mail"},
    {"aopText", "pnlEncryptedMessage", "Verschlüsselter Text"},
    {"aopPassword", "pnlPasswortStep", "Passwort"},
    {"aopCreate", "pnlFinishStep", "Erstellen"},
    {"aopSettings", "pnlEinstellungen", "Einstellungen"},
}};

std::string HelpContext(int page, int settingsTab) {
  // Page 4 gives "140"; settings tab 2 gives "420" below. A tab out of range falls through to
  // "15".
  if (page >= wsFileSelect && page <= wsFinish) return std::to_string(100 + 10 * page);
  if (page == kSettingsPage && settingsTab >= 0 && settingsTab < kSettingsTabCount)
    return std::to_string(400 + 10 * settingsTab);
  return "15";
}

TToolbarState StartToolbar(bool settingsOpen, bool settingsButtonsShown) {
  // Fields not set here keep their defaults; TWizardNavigator::Toolbar fills in the rest on top.
  TToolbarState state;
  state.SettingsShown = settingsButtonsShown;
  state.SettingsOverlay = settingsOpen;
  return state;
}

}  // namespace pakton
