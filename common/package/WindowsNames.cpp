/*
 * Turns one path component into a name Windows can hold, by replacing characters one for one and
 * then breaking up a device name with an inserted underscore.
 */
#include "package/WindowsNames.h"

#include <algorithm>
#include <array>

namespace pakton {

namespace {

constexpr char32_t kReplacement = U'_';

bool IsForbidden(char32_t c) { return c < U' ' || std::u32string_view(U"<>:\"|?*").find(c) != std::u32string_view::npos; }

char32_t AsciiUpper(char32_t c) { return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c; }

// Windows reserves these names with any extension, and ignores blanks before the dot.
bool IsDeviceName(std::u32string_view component) {
  std::u32string stem(component.substr(0, component.find(U'.')));
  while (!stem.empty() && stem.back() == U' ') stem.pop_back();
  std::transform(stem.begin(), stem.end(), stem.begin(), AsciiUpper);
  static constexpr std::array<std::u32string_view, 4> kPlain{U"CON", U"PRN", U"AUX", U"NUL"};
  if (std::find(kPlain.begin(), kPlain.end(), stem) != kPlain.end()) return true;
  // COM1 to COM9 and LPT1 to LPT9 match; COM0 and COM10 do not.
  return stem.size() == 4 && (stem.starts_with(U"COM") || stem.starts_with(U"LPT")) && stem[3] >= U'1' &&
         stem[3] <= U'9';
}

}  // namespace

std::u32string WindowsSafeComponent(std::u32string_view component) {
  std::u32string safe(component);
  std::replace_if(safe.begin(), safe.end(), IsForbidden, kReplacement);
  // Runs backwards to the first other character, so "a. ." becomes "a___". Done before the device
  // test: "CON." is already "CON_" by then and gets no second underscore.
  for (auto last = safe.rbegin(); last != safe.rend() && (*last == U'.' || *last == U' '); ++last)
    *last = kReplacement;
  // "CON" becomes "CON_", "aux.txt" becomes "aux_.txt".
  if (IsDeviceName(safe)) safe.insert(std::min(safe.find(U'.'), safe.size()), 1, kReplacement);
  return safe;
}

}  // namespace pakton
