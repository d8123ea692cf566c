#include "creator/UsageLogSettings.h"

#include <algorithm>
#include <system_error>

#include "platform/IniFile.h"
#include "platform/Text.h"

namespace pakton {

std::optional<TUsageLogSettings> ReadUsageLogSettings(const TCreatorFolders& folders) {
  const auto file = folders.FindOptionalFile(kUsageLogSwitchFile);
  if (!file) return std::nullopt;
  const TIniFile ini = TIniFile::Load(*file);
  TUsageLogSettings settings;
  const std::string folder(Trim(ini.ReadString("Settings", "LogFilePath")));
  // Each user writes an own log: the program folder is not the users' to write.
  settings.Folder = folder.empty() ? folders.UserDataPath : std::filesystem::path(folder);
  settings.MaxEntries = std::clamp(ini.ReadInteger("Settings", "MaxEntries", kMaxLogEntries), 1, kMaxLogEntries);
  std::error_code ignored;
  std::filesystem::create_directories(settings.Folder, ignored);
  return settings;
}

}  // namespace pakton
