/*
 * Scales a byte count to the largest fitting binary unit and prints it with two decimals and the
 * caller's decimal separator.
 */
#include "creator/FormatSize.h"

#include <array>
#include <cstdio>

namespace pakton {

std::string FormatSize(uint64_t bytes, bool round, char decimalSeparator) {
  static constexpr std::array<const char*, 7> kUnits = {"B", "KB", "MB", "GB", "TB", "PB", "EB"};
  constexpr size_t kLastDivision = kUnits.size() - 1;
  auto value = static_cast<double>(bytes);
  size_t divisions = 0;
  while (value >= 1024 && divisions < kLastDivision) {
    value /= 1024;
    ++divisions;
  }
  // For 1,024,000 bytes the loop stops at 1000 KB; with round this gives "0.98 MB" instead of
  // "1000.00 KB".
  if (round && divisions < kLastDivision && value >= 1000) {
    value /= 1024;
    ++divisions;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string result = text;
  if (const size_t point = result.find('.'); point != std::string::npos) result[point] = decimalSeparator;
  return result + " " + kUnits[divisions];
}

}  // namespace pakton
