#pragma once
// Local calendar times for the tests of DOS dates and file times.

#include <ctime>

namespace pakton::test {

// The daylight-saving flag is left to mktime, as a file's local time would be.
inline std::tm LocalTm(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return tm;
}

}  // namespace pakton::test
