/*
 * Packs local calendar times into 32-bit DOS form and unpacks them again. File times first go
 * through localtime_r, then the range checks of DateTimeToDos, which keep each field within its
 * bits. DosToDateTime reverses the shifts without checking.
 */
#include "documents/DosDateTime.h"

namespace pakton {

std::optional<uint32_t> DateTimeToDos(const std::tm& local) {
  const int year = local.tm_year + 1900;
  const int month = local.tm_mon + 1;
  if (year < 1980 || year > 2107 || month < 1 || month > 12 || local.tm_mday < 1 ||
      local.tm_mday > 31 || local.tm_hour < 0 || local.tm_hour > 23 || local.tm_min < 0 ||
      local.tm_min > 59 || local.tm_sec < 0 || local.tm_sec > 61) {
    return std::nullopt;
  }
  // A leap second (60, 61) stays within the minute: DOS has no room for it.
  const int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
  // The year offset has 7 bits, hence the limit 2107 (1980 + 127). For example, 2024-03-15
  // 13:45:31 packs to date 0x586F and time 0x6DAF.
  const uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | (month << 5) | local.tm_mday);
  const uint32_t time = static_cast<uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (seconds / 2));
  return (date << 16) | time;
}

std::optional<uint32_t> FileTimeToDos(std::time_t fileTime) {
  std::tm local{};
  if (!localtime_r(&fileTime, &local)) return std::nullopt;
  return DateTimeToDos(local);
}

TDateTime DosToDateTime(uint32_t dos) {
  using namespace std::chrono;
  const uint32_t date = dos >> 16;
  const uint32_t time = dos & 0xFFFF;
  const year_month_day day{year{1980 + static_cast<int>(date >> 9)},
                           month{(date >> 5) & 0x0F}, std::chrono::day{date & 0x1F}};
  // Seconds are stored halved, so 31 was kept as 15 and returns as 30.
  return local_days{day} + hours{time >> 11} + minutes{(time >> 5) & 0x3F} +
         seconds{(time & 0x1F) * 2};
}

}  // namespace pakton
