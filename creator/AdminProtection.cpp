/*
 * Keeps the administrator's template free of cloud sections and derives from it what a user starts
 * with. Activation strips those sections before writing; ProtectedSettingsText later puts the
 * user's own back in. ProtectionView is a pure function of its three flags and touches no files.
 */
#include "creator/AdminProtection.h"

#include <unistd.h>

#include <system_error>

#include "creator/CreatorSettings.h"
#include "platform/IniFile.h"
#include "platform/SettingsStore.h"

namespace pakton {

bool RunsAsAdministrator() { return ::geteuid() == 0; }

bool IsAdminProtected() { return TAdminTemplate::ProtectionOn(); }

void ActivateProtection(const std::string& settingsText) {
  TIniFile settings = TIniFile::Parse(settingsText);
  EraseCloudSections(settings);
  TAdminTemplate::Write(settings.Text());
}

void DeactivateProtection() {
  std::error_code error;
  std::filesystem::remove_all(TAdminTemplate::Folder(), error);
  // remove_all does not treat a missing folder as an error, so switching off twice is harmless;
  // the second test catches a template that is still found.
  if (error || IsAdminProtected())
    throw ESettingsError("Cannot remove " + TAdminTemplate::Folder().string() + ": " + error.message());
}

std::optional<std::string> ProtectedSettingsText(const std::string& userSettingsText) {
  const std::optional<std::string> stored = TAdminTemplate::Read();
  if (!stored || stored->empty()) return std::nullopt;
  TIniFile settings = TIniFile::Parse(*stored);
  CopyCloudSections(TIniFile::Parse(userSettingsText), settings);
  return settings.Text();
}

TProtectionView ProtectionView(bool isAdmin, bool isProtected, bool enforceTheme) {
  TProtectionView view;
  if (isAdmin) {
    view.DeactivateEnabled = isProtected;
    view.ActivateEnabled = view.EnforceThemeEnabled = view.ChooseThemeEnabled = !isProtected;
    view.WarningShown = isProtected;
    return view;
  }
  view.RestartNoticeShown = true;
  view.SettingsButtonsShown = !isProtected;
  // Users lose the theme buttons only when protection and the enforced theme are both on.
  view.ThemeButtonsShown = !(isProtected && enforceTheme);
  return view;
}

}  // namespace pakton
