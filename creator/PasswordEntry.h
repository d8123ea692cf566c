#pragma once
// Whether the password page holds a password the package may use.

#include <cstddef>
#include <string>

namespace pakton {

// Both fields equal (exactly) and not empty.
bool PasswordsMatch(const std::string& password, const std::string& repeat);
// A password list with entries, or matching fields whose text without "-" reaches the
// minimum length (in characters).
bool IsPasswordValid(const std::string& password, const std::string& repeat, size_t listEntries, int minLength);

}  // namespace pakton
