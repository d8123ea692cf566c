#include "creator/PasswordEntry.h"

#include <algorithm>

namespace pakton {

bool PasswordsMatch(const std::string& password, const std::string& repeat) {
  return !password.empty() && password == repeat;
}

bool IsPasswordValid(const std::string& password, const std::string& repeat, size_t listEntries, int minLength) {
  if (listEntries > 0) return true;
  if (!PasswordsMatch(password, repeat)) return false;
  // UTF-8: count the bytes that begin a character.
  const auto characters = std::ranges::count_if(repeat, [](char c) {
    return c != '-' && (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  });
  return characters >= minLength;
}

}  // namespace pakton
