#pragma once
// Whether the password page holds a password the package may use. Both fields are judged by
// their effective password, the text the package's key is made from.

#include <cstddef>
#include <string>
#include <string_view>

namespace pakton {

// Every "-" removed, then blanks trimmed at both ends.
std::string EffectivePassword(std::string_view text);

// Both fields give the same, non-empty effective password (letter case counts).
bool PasswordsMatch(const std::string& password, const std::string& repeat);
// A password list with entries, or matching fields whose effective password reaches the
// minimum length (in characters).
bool IsPasswordValid(const std::string& password, const std::string& repeat, size_t listEntries, int minLength);

}  // namespace pakton
