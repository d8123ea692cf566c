#pragma once
// The usage log is switched on by a file "Log.ini" (program folder, else data folder) whose
// section "Settings" may name the log folder and the number of entries kept.

#include <filesystem>
#include <optional>

#include "creator/CreatorFolders.h"

namespace pakton {

inline constexpr const char* kUsageLogSwitchFile = "Log.ini";
inline constexpr const char* kBeautySwitchFile = "Beauty.txt";
inline constexpr int kMaxLogEntries = 100;

struct TUsageLogSettings {
  std::filesystem::path Folder;  // made when missing
  int MaxEntries = kMaxLogEntries;  // 1..100
};

// nullopt when the log is off.
std::optional<TUsageLogSettings> ReadUsageLogSettings(const TCreatorFolders& folders);

}  // namespace pakton
