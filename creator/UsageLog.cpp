/*
 * Records one made package in the usage log by loading the whole INI file, changing it in memory
 * and writing it back. WriteUsageLog first makes room through EraseOldest, then fills a section
 * named by DayNumberText. DayNumberOf turns such names back into numbers, so age is compared by
 * value and not as text.
 */
#include "creator/UsageLog.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "creator/CreatorSettings.h"
#include "platform/IniFile.h"

namespace pakton {

namespace {

constexpr double kDaysBefore1970 = 25569;  // 30 December 1899 to 1 January 1970
constexpr double kSecondsPerDay = 86400;

std::string ComputerName() {
  // The last byte stays zero, so a cut-off name is still terminated.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::string UserName() {
  if (const passwd* entry = getpwuid(geteuid())) return entry->pw_name;
  const char* logname = getenv("LOGNAME");
  return logname ? logname : "";
}

// A section name read back with either separator; nullopt for names that are no day number.
std::optional<double> DayNumberOf(std::string name) {
  std::replace(name.begin(), name.end(), ',', '.');
  double value = 0;
  char rest = 0;
  // The extra %c catches trailing text: "25569.5" converts one item and passes, "25569.5x"
  // converts two and is rejected.
  if (std::sscanf(name.c_str(), "%lf%c", &value, &rest) != 1) return std::nullopt;
  return value;
}

void EraseOldest(TIniFile& log, int keep) {
  std::vector<std::pair<double, std::string>> sections;
  for (const std::string& name : log.ReadSections())
    if (const auto day = DayNumberOf(name)) sections.emplace_back(*day, name);
  std::sort(sections.begin(), sections.end());
  // Signed, so a log with fewer sections than keep gives a negative surplus and loses nothing.
  // Sections not named by a number are neither counted nor erased.
  const int surplus = static_cast<int>(sections.size()) - keep;
  for (int k = 0; k < surplus; ++k) log.EraseSection(sections[static_cast<size_t>(k)].second);
}

}  // namespace

std::string DayNumberText(std::chrono::system_clock::time_point when, char decimalSeparator) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sinceEpoch = std::chrono::duration<double>(when.time_since_epoch()).count();
  // Noon UTC on 1 January 1970 at UTC+1 gives 25569 + (43200 + 3600) / 86400, about 25569.5417.
  const double days = kDaysBefore1970 + (sinceEpoch + static_cast<double>(local.tm_gmtoff)) / kSecondsPerDay;
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", days);
  std::string result = text;
  std::replace(result.begin(), result.end(), '.', decimalSeparator);
  return result;
}

void WriteUsageLog(const TUsageLogSettings& settings, const TUsageLogEntry& entry, char decimalSeparator) {
  const std::filesystem::path file = settings.Folder / kUsageLogFile;
  std::error_code error;
  TIniFile log = std::filesystem::exists(file, error) ? TIniFile::Load(file) : TIniFile();
  // One place is left for the new section: with MaxEntries 3 and five sections, three go and two
  // stay.
  EraseOldest(log, settings.MaxEntries - 1);
  const std::string section = DayNumberText(entry.When, decimalSeparator);
  log.WriteString(section, "Zeit", DateTimeText(entry.When));
  log.WriteString(section, "Rechnername", ComputerName());
  log.WriteString(section, "Nutzername", UserName());
  log.WriteString(section, "Paketname", entry.PackageName);
  log.WriteString(section, "Paket gespeichert in", entry.PackageFolder);
  log.WriteString(section, "Kompression", entry.Compression);
  log.Save(file, 0600);
}

}  // namespace pakton
