/*
 * Filters the settings on their way out and checks them on their way in. Cloud sections are erased
 * in both directions, so a file that still holds some brings none along. The theme of an import is
 * resolved separately by LocateImportedTheme, whose failed path can go into MissingThemeMessage.
 */
#include "creator/SettingsTransfer.h"

#include <system_error>

#include "creator/CreatorSettings.h"
#include "platform/Files.h"
#include "platform/SettingsStore.h"

namespace pakton {

namespace {

// 1 << 20 is 1,048,576 bytes; a file of exactly that size is still accepted.
constexpr uintmax_t kMaxExportSize = 1 << 20;
constexpr std::string_view kSettingsSections[] = {"General", "Settings", "Jobs", "Themes", "Central", "Generator"};

bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

[[noreturn]] void Reject(const std::filesystem::path& file) {
  throw ESettingsError("Not a settings file: " + file.string());
}

}  // namespace

std::string SettingsExportText(const std::string& settingsText) {
  TIniFile ini = TIniFile::Parse(settingsText);
  ini.DeleteKey("Jobs", "LastJob");
  EraseCloudSections(ini);
  return ini.Text();
}

void WriteSettingsExport(const std::filesystem::path& file, const std::string& settingsText) {
  ReplaceWholeFile(file, SettingsExportText(settingsText), 0644);
}

TIniFile ReadSettingsExport(const std::filesystem::path& file) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(file, error);
  // The size is checked before reading, so a huge file is never loaded.
  if (error || !IsFile(file) || size > kMaxExportSize) Reject(file);
  std::string text;
  try {
    text = ReadWholeFile(file);
  } catch (const EFileError&) {
    // A read error becomes the same ESettingsError as wrong content, so callers handle one type.
    Reject(file);
  }
  if (text.find('\0') != std::string::npos) Reject(file);
  TIniFile ini = TIniFile::Parse(text);
  // One known section is enough; an export need not hold all six.
  bool known = false;
  for (const std::string_view section : kSettingsSections) known = known || ini.SectionExists(section);
  if (!known) Reject(file);
  EraseCloudSections(ini);
  return ini;
}

std::optional<TImportedTheme> LocateImportedTheme(const std::string& lastTheme,
                                                  const std::filesystem::path& themesFolder) {
  if (lastTheme.empty()) return std::nullopt;
  if (IsFile(lastTheme)) return TImportedTheme{lastTheme, true};
  // The name may come from the other platform, with "\" between its folders.
  const std::string name = lastTheme.substr(lastTheme.find_last_of("/\\") + 1);
  const std::filesystem::path local = themesFolder / name;
  if (!name.empty() && name != "." && name != ".." && IsFile(local)) return TImportedTheme{local.string(), true};
  return TImportedTheme{local.string(), false};
}

std::string MissingThemeMessage(const std::string& lookedFor) {
  const std::string_view text = kImportThemeMissingMessage;
  const size_t at = text.find("%s");
  // The path is pasted in place of the two characters "%s" and never read as a format, so a "%" in
  // it does no harm.
  return std::string(text.substr(0, at)).append(lookedFor).append(text.substr(at + 2));
}

}  // namespace pakton
