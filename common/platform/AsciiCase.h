#pragma once
// Letter case of switches, keys, markers and extensions: only the ASCII letters fold, as the
// formats compare them; every other byte (UTF-8 included) stays as it is.

#include <string>
#include <string_view>

namespace pakton {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string AsciiLower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = AsciiLower(c);
  return lowered;
}

}  // namespace pakton
