#pragma once
// The usage log "PaktonLog.txt": an INI file with one section per package made, named by the
// moment as a day number (days since 30 December 1899, the time of day as its fraction).
// It keeps at most the configured number of sections and never holds a password.

#include <chrono>
#include <string>

#include "creator/UsageLogSettings.h"

namespace pakton {

inline constexpr const char* kUsageLogFile = "PaktonLog.txt";

struct TUsageLogEntry {
  std::chrono::system_clock::time_point When;
  std::string PackageName;    // file name of the package
  std::string PackageFolder;  // its folder, with a trailing "/"
  std::string Compression;    // "Nein", or the file name of the archive or viewer form
};

// The day number of when in local time with 15 significant digits and the decimal separator.
std::string DayNumberText(std::chrono::system_clock::time_point when, char decimalSeparator);

// Adds the entry, first erasing the oldest sections (smallest day numbers) so that at most
// MaxEntries remain. Throws when the file cannot be written.
void WriteUsageLog(const TUsageLogSettings& settings, const TUsageLogEntry& entry, char decimalSeparator);

}  // namespace pakton
