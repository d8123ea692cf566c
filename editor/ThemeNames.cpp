/*
 * Checks a theme name and words the result for the user. The checks run in a fixed order and stop
 * at the first problem, so a name with several faults gets one message: "a/../b" is reported for
 * its separator, not for its dots.
 */
#include "editor/ThemeNames.h"

#include "platform/Text.h"

namespace pakton {

TThemeNameProblem CheckThemeName(std::string_view name) {
  if (Trim(name).empty()) return TThemeNameProblem::npEmpty;
  if (name.size() > kMaxThemeNameBytes) return TThemeNameProblem::npTooLong;
  if (name.find_first_of("/\\") != std::string_view::npos) return TThemeNameProblem::npSeparator;
  if (name.starts_with('.') || name.find("..") != std::string_view::npos) return TThemeNameProblem::npDots;
  // The cast keeps the bytes of UTF-8 umlauts, negative where char is signed, from passing for
  // control characters.
  for (const char c : name)
    if (static_cast<unsigned char>(c) < ' ' || std::string_view("<>:\"|?*").find(c) != std::string_view::npos)
      return TThemeNameProblem::npForbidden;
  return TThemeNameProblem::npNone;
}

std::string ThemeNameMessage(TThemeNameProblem problem) {
  switch (problem) {
    case TThemeNameProblem::npNone: return {};
    case TThemeNameProblem::npEmpty: return "Sie müssen einen Themennamen eingeben!";
    case TThemeNameProblem::npTooLong: return "Der Themenname ist zu lang.";
    case TThemeNameProblem::npSeparator:
      return "Der Themenname darf keinen Schrägstrich (/ oder \\) enthalten.";
    case TThemeNameProblem::npDots:
      return "Der Themenname darf nicht mit einem Punkt beginnen und keine zwei Punkte hintereinander enthalten.";
    case TThemeNameProblem::npForbidden:
      return "Der Themenname darf keines der Zeichen < > : \" | ? * enthalten.";
  }
  // Reached only by a value outside the enumeration.
  return {};
}

}  // namespace pakton
