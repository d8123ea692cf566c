#pragma once
// Small text helpers of the formats: ASCII-only letter case (only A-Z and a-z fold, every
// other byte, UTF-8 included, stays as it is) and trimming of control characters and blanks.

#include <algorithm>
#include <string>
#include <string_view>

namespace pakton {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string AsciiLower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = AsciiLower(c);
  return lowered;
}

inline std::string AsciiUpper(std::string_view text) {
  std::string uppered(text);
  for (char& c : uppered) c = AsciiUpper(c);
  return uppered;
}

// Equal when they differ only in the case of ASCII letters.
inline bool SameTextAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

inline bool StartsWithAscii(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameTextAscii(text.substr(0, prefix.size()), prefix);
}

// Every byte up to the space is blank; each is a whole character in UTF-8, so trimming
// bytes is exact.
constexpr bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= ' '; }

constexpr std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && IsBlankByte(text.front())) text.remove_prefix(1);
  return text;
}

constexpr std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && IsBlankByte(text.back())) text.remove_suffix(1);
  return text;
}

constexpr std::string_view Trim(std::string_view text) { return TrimRight(TrimLeft(text)); }

}  // namespace pakton
