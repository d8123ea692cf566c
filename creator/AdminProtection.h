#pragma once
// Administrator protection: an administrator stores the settings file as the machine's
// template; while it exists every user starts with those settings (their own last job and
// theme excepted) and only an administrator may change them. Cloud tokens are personal:
// the template never carries any, and applying it keeps the user's own.

#include <optional>
#include <string>

namespace pakton {

// The process runs as root.
bool RunsAsAdministrator();

bool IsAdminProtected();
// Stores settingsText, without its cloud sections, as the template; throws ESettingsError.
void ActivateProtection(const std::string& settingsText);
// Removes the template; throws ESettingsError when it stays.
void DeactivateProtection();
// The settings a user starts with while protection is on: the template with the user's
// own cloud sections; nullopt when protection is off or the template is missing or empty.
std::optional<std::string> ProtectedSettingsText(const std::string& userSettingsText);

// What the settings page and the toolbar show for one user in one protection state.
struct TProtectionView {
  bool DeactivateEnabled = false;    // "Administrator-Schutz deaktivieren"
  bool ActivateEnabled = false;      // "Administrator-Schutz aktivieren"
  bool EnforceThemeEnabled = false;  // "Aktuelle Themen-Vorgabe überschreibt Nutzerauswahl"
  bool ChooseThemeEnabled = false;   // "Thema als Vorgabe wählen ..."
  bool WarningShown = false;         // changes become everyone's defaults
  bool RestartNoticeShown = false;   // "Um hier Einstellungen vorzunehmen ..." with its link
  bool SettingsButtonsShown = true;  // "Einstellungen" and the password page's settings button
  bool ThemeButtonsShown = true;     // the theme editor and "Thema laden"

  bool operator==(const TProtectionView&) const = default;
};

TProtectionView ProtectionView(bool isAdmin, bool isProtected, bool enforceTheme);

}  // namespace pakton
