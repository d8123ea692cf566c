#pragma once
// Carrying one configuration to other machines: the settings written as a ".pks" file and
// read back from one. An export holds no last job and no cloud tokens; an import is checked
// before anything of it is used, ignores cloud tokens, and finds its theme by name in the
// shared themes folder when the path it names is not on this machine.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/IniFile.h"

namespace pakton {

inline constexpr const char* kExportDoneMessage = "Export erfolgreich durchgeführt!";
inline constexpr const char* kExportFailedMessage = "Der Export konnte nicht durchgeführt werden!";
inline constexpr const char* kImportDoneMessage = "Import erfolgreich durchgeführt!";
inline constexpr const char* kImportFailedMessage = "Der Import konnte nicht durchgeführt werden!";
inline constexpr const char* kImportThemeMissingMessage = "Das Thema %s existiert auf diesem System nicht!";
inline constexpr const char* kSettingsFileFilter = "Velmora Pakton Settings (*.pks)|*.pks";
inline constexpr const char* kSettingsFileProposal = "Unbenannt.pks";

// The settings as an export carries them.
std::string SettingsExportText(const std::string& settingsText);
// Writes the export; throws EFileError.
void WriteSettingsExport(const std::filesystem::path& file, const std::string& settingsText);

// An export read back, without cloud sections. Throws ESettingsError when the file is too
// large, holds binary data or none of the wizard's sections.
TIniFile ReadSettingsExport(const std::filesystem::path& file);

// The theme an import names: its file when it exists here, else the same file name in the
// themes folder. Found is false with the path that was looked for.
struct TImportedTheme {
  std::string File;
  bool Found = false;
};
std::optional<TImportedTheme> LocateImportedTheme(const std::string& lastTheme,
                                                  const std::filesystem::path& themesFolder);
// The warning for a theme that exists nowhere.
std::string MissingThemeMessage(const std::string& lookedFor);

}  // namespace pakton
