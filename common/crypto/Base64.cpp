/*
 * Converts bytes to Base64 text and back. Encoding turns three bytes into four symbols of a
 * 64-character alphabet; decoding removes blanks, looks each symbol up in a table derived from the
 * same alphabet and regroups the bits into bytes. Malformed text gives an empty result, just as
 * empty text does.
 */
#include "crypto/Base64.h"

#include <array>

namespace pakton {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kInvalid = -1;

constexpr std::array<int8_t, 256> MakeDecodeTable() {
  std::array<int8_t, 256> table{};
  table.fill(kInvalid);
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}

constexpr std::array<int8_t, 256> kDecode = MakeDecodeTable();

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string Base64EncodeBytes(std::span<const uint8_t> bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    text += kAlphabet[v >> 18];
    text += kAlphabet[(v >> 12) & 63];
    text += kAlphabet[(v >> 6) & 63];
    text += kAlphabet[v & 63];
  }
  // One byte 0x4D becomes TQ== and the two bytes 0x4D 0x61 become TWE=; the unused low bits are
  // zero.
  if (const size_t rest = bytes.size() - i; rest > 0) {
    const uint32_t v = uint32_t{bytes[i]} << 16 | (rest == 2 ? uint32_t{bytes[i + 1]} << 8 : 0);
    text += kAlphabet[v >> 18];
    text += kAlphabet[(v >> 12) & 63];
    text += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    text += '=';
  }
  return text;
}

TBytes Base64DecodeToBytes(std::string_view text) {
  std::string symbols;
  symbols.reserve(text.size());
  for (char c : text)
    if (!IsBlank(c)) symbols += c;
  size_t padding = 0;
  // At most two are taken as padding. A further equals sign is not in the table, so the loop below
  // rejects it.
  while (padding < 2 && symbols.size() > padding && symbols[symbols.size() - 1 - padding] == '=')
    ++padding;
  if (symbols.size() % 4 != 0) return {};
  const size_t length = symbols.size() - padding;
  TBytes bytes;
  bytes.reserve(length * 3 / 4);
  uint32_t bits = 0;
  int bitCount = 0;
  for (size_t i = 0; i < length; ++i) {
    const int8_t value = kDecode[static_cast<uint8_t>(symbols[i])];
    if (value == kInvalid) return {};
    bits = (bits << 6) | static_cast<uint32_t>(value);
    bitCount += 6;
    // TQ== brings in 12 bits: the upper 8 give 0x4D and the last 4 are dropped. Bits shifted out
    // of the top of the word have already been used.
    if (bitCount >= 8) {
      bitCount -= 8;
      bytes.push_back(static_cast<uint8_t>(bits >> bitCount));
    }
  }
  return bytes;
}

}  // namespace pakton
