#pragma once
// The 2-second DOS date and time that file times pass through before the scanner reports
// them: date in the high 16 bits (years since 1980, month, day), time in the low 16 bits
// (hour, minute, seconds / 2). It holds the years 1980 to 2107 only.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>

namespace pakton {

// A calendar time in the local time zone, as file dates are shown.
using TDateTime = std::chrono::local_seconds;

// Local calendar time to DOS form, odd seconds rounded down; nullopt outside 1980 to 2107
// or for fields out of their ranges.
std::optional<uint32_t> DateTimeToDos(const std::tm& local);
// A file time (seconds since the epoch) in the local time zone, to DOS form.
std::optional<uint32_t> FileTimeToDos(std::time_t fileTime);
TDateTime DosToDateTime(uint32_t dos);

}  // namespace pakton
