/*
 * Converts between bytes and lower-case hex, and views text as bytes, for the crypto tests.
 */
#pragma once
// Hex text for the published test vectors.

#include <span>
#include <string>
#include <string_view>

#include "platform/Bytes.h"

namespace pakton::test {

// Takes two digits at a time; a last odd digit is dropped.
inline TBytes FromHex(std::string_view hex) {
  TBytes bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

inline std::string ToHex(std::span<const uint8_t> bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (uint8_t b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

// Copies nothing, so the text must outlive the span.
inline std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace pakton::test
