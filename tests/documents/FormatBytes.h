#pragma once
// The byte forms of theme and job files, spelled out independently of the code under test.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Unicode.h"

namespace pakton::test {

inline std::string Int32LE(int32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(static_cast<uint32_t>(value) >> (8 * i)));
  return bytes;
}

inline std::string Utf16LE(std::string_view utf8) {
  std::string bytes;
  for (const char16_t unit : Utf8ToUtf16(utf8)) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// Int32 count of UTF-16 code units, then the units.
inline std::string Wide(std::string_view utf8) {
  const std::string units = Utf16LE(utf8);
  return Int32LE(static_cast<int32_t>(units.size() / 2)) + units;
}

// Int32 count of bytes, then the 8-bit bytes as given.
inline std::string Narrow(std::string_view bytes) {
  return Int32LE(static_cast<int32_t>(bytes.size())) + std::string(bytes);
}

// Writes bytes into a buffer at a fixed offset.
inline void Poke(std::string& buffer, size_t offset, std::string_view bytes) {
  buffer.replace(offset, bytes.size(), bytes);
}

}  // namespace pakton::test
