/*
 * Edits password text by whole characters, stepping through the UTF-8 with NextCharacterEnd so
 * that no multi-byte character is split.
 */
#include "passwords/PasswordText.h"

#include <algorithm>

#include "platform/Unicode.h"

namespace pakton {

namespace {

// Advances over one character; malformed bytes count as one character each.
size_t NextCharacterEnd(std::string_view text, size_t pos) {
  char32_t ignored;
  NextCodePoint(text, pos, ignored, TInvalidText::itReplace);
  return pos;
}

}  // namespace

std::string StripDashes(std::string_view text) {
  std::string result(text);
  std::erase(result, '-');
  return result;
}

std::string GroupWithSeparator(std::string_view text, std::string_view separator, int every) {
  // Also keeps zero out of the division below and negative values out of the size_t casts.
  if (every < 1) return std::string(text);
  std::string result;
  result.reserve(text.size() + text.size() / static_cast<size_t>(every) * separator.size());
  size_t inGroup = 0;
  for (size_t pos = 0; pos < text.size();) {
    // The separator is written only when another character follows: with "-" and 3, "ABCDEFG"
    // gives "ABC-DEF-G" and "ABCDEF" gives "ABC-DEF".
    if (inGroup == static_cast<size_t>(every)) {
      result += separator;
      inGroup = 0;
    }
    const size_t end = NextCharacterEnd(text, pos);
    result.append(text.substr(pos, end - pos));
    pos = end;
    ++inGroup;
  }
  return result;
}

std::string CutToCharacters(std::string_view text, size_t count) {
  size_t pos = 0;
  // Text shorter than count ends the loop early and is returned whole.
  for (size_t taken = 0; taken < count && pos < text.size(); ++taken) pos = NextCharacterEnd(text, pos);
  return std::string(text.substr(0, pos));
}

}  // namespace pakton
