/*
 * Judges the two password fields by their effective text, so that differences in "-" and outer
 * blanks do not count.
 */
#include "creator/PasswordEntry.h"

#include <algorithm>

#include "passwords/PasswordText.h"
#include "platform/Text.h"
#include "platform/Unicode.h"

namespace pakton {

// Dashes go first: "- abc -" becomes " abc " and then "abc". Trimmed first, it would keep its
// blanks.
std::string EffectivePassword(std::string_view text) { return std::string(Trim(StripDashes(text))); }

bool PasswordsMatch(const std::string& password, const std::string& repeat) {
  const std::string effective = EffectivePassword(password);
  return !effective.empty() && effective == EffectivePassword(repeat);
}

bool IsPasswordValid(const std::string& password, const std::string& repeat, size_t listEntries, int minLength) {
  if (listEntries > 0) return true;
  if (!PasswordsMatch(password, repeat)) return false;
  // A negative minimum would turn into a huge size_t and refuse everything, hence the lower bound
  // 0.
  return CodePointCount(EffectivePassword(repeat)) >= static_cast<size_t>(std::max(minLength, 0));
}

}  // namespace pakton
