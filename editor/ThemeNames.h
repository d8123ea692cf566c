#pragma once
// Theme names become file names in the shared themes folder (name.tsd, name.bmp, name.jpg)
// and travel to other systems with their themes, so a name must be a plain file name there
// too.

#include <string>
#include <string_view>

namespace pakton {

inline constexpr size_t kMaxThemeNameBytes = 250;

enum class TThemeNameProblem {
  npNone,
  npEmpty,         // blank after trimming
  npTooLong,       // more than kMaxThemeNameBytes bytes of UTF-8
  npSeparator,     // "/" or "\"
  npDots,          // ".." anywhere, or a leading "."
  npForbidden,     // < > : " | ? * or a control character
};

TThemeNameProblem CheckThemeName(std::string_view name);

// What the user is told; empty for npNone.
std::string ThemeNameMessage(TThemeNameProblem problem);

}  // namespace pakton
