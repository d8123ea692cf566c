/*
 * Reduces typed text to its distinct usable characters, in the order typed.
 */
#include "creator/OwnCharacterSet.h"

#include <algorithm>

#include "platform/Text.h"
#include "platform/Unicode.h"

namespace pakton {

std::string CleanCharacterSet(std::string_view typed) {
  std::u32string kept;
  // Whole code points are compared, so "ä" counts as one character: "ä-b ä" gives "äb".
  for (const char32_t c : Utf8ToCodePoints(typed, TInvalidText::itReplace)) {
    const bool blank = c <= U' ' || c == U'\u00A0';
    if (!blank && c != U'-' && kept.find(c) == std::u32string::npos) kept += c;
  }
  return CodePointsToUtf8(kept);
}

// A blank field is fine; "- -" is not.
bool OwnSetUnusable(std::string_view typed) { return !Trim(typed).empty() && CleanCharacterSet(typed).empty(); }

}  // namespace pakton
