/*
 * Converts between UTF-8 and the two single-byte code pages. Bytes below 0x80 map to themselves;
 * the upper half is decoded by indexing a table and encoded by binary search in a sorted copy of
 * it. The string functions run these single-character steps over whole texts and either throw at
 * the first one that has no counterpart, answer false, or, for lenient Windows-1252 decoding,
 * substitute the byte's own value.
 */
#include "platform/Codepage.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/Unicode.h"

namespace pakton {

namespace {

// Zero is free to serve as the marker because U+0000 belongs to the lower half and cannot occur in
// these tables.
constexpr char32_t kUndefined = 0;

// Upper halves (0x80..0xFF); the lower halves are ASCII in both code pages.
constexpr std::array<char32_t, 128> kUpper1252 = {
    0x20AC, kUndefined, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, kUndefined, 0x017D, kUndefined,
    kUndefined, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, kUndefined, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// This page fills all 128 slots, so decoding from it cannot meet an undefined byte.
constexpr std::array<char32_t, 128> kUpper850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// One pair of the encoding direction: the character to search for and the byte that stands for it.
struct TReverseEntry {
  char32_t CodePoint;
  unsigned char Byte;
};
using TReverseTable = std::array<TReverseEntry, 128>;

// Upper half sorted by code point, for binary search; undefined slots sort first.
TReverseTable MakeReverse(const std::array<char32_t, 128>& upper) {
  TReverseTable table{};
  // The slot index gives the byte before sorting loses the order: slot 0 of Windows-1252 becomes
  // the pair U+20AC and 0x80.
  for (size_t i = 0; i < upper.size(); ++i)
    table[i] = {upper[i], static_cast<unsigned char>(0x80 + i)};
  std::sort(table.begin(), table.end(),
            [](const TReverseEntry& a, const TReverseEntry& b) { return a.CodePoint < b.CodePoint; });
  return table;
}

const std::array<char32_t, 128>& UpperHalf(TCodepage codepage) {
  return codepage == TCodepage::cpAnsi1252 ? kUpper1252 : kUpper850;
}

// Both tables are sorted once, on the first call; the language makes this initialisation of local
// statics thread-safe.
const TReverseTable& ReverseTable(TCodepage codepage) {
  static const TReverseTable reverse1252 = MakeReverse(kUpper1252);
  static const TReverseTable reverse850 = MakeReverse(kUpper850);
  return codepage == TCodepage::cpAnsi1252 ? reverse1252 : reverse850;
}

const char* CodepageName(TCodepage codepage) {
  return codepage == TCodepage::cpAnsi1252 ? "Windows-1252" : "code page 850";
}

// Digits is a minimum, padded with zeros: 0x81 with 2 gives "81", and 0x1F600 with 4 still gives
// "1F600". A 32-bit value needs at most eight digits, so the buffer has room.
std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

}  // namespace

// The same byte depends on the page: 0x80 is U+20AC in Windows-1252 but U+00C7 in code page 850.
std::optional<char32_t> DecodeCodepageByte(TCodepage codepage, unsigned char byte) {
  if (byte < 0x80) return byte;
  const char32_t c = UpperHalf(codepage)[byte - 0x80];
  if (c == kUndefined) return std::nullopt;
  return c;
}

// Characters below 0x80 return early, so a search for 0 cannot hit the undefined slots at the
// front of the table.
std::optional<unsigned char> EncodeCodepageChar(TCodepage codepage, char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<unsigned char>(codePoint);
  const TReverseTable& table = ReverseTable(codepage);
  const auto it = std::lower_bound(
      table.begin(), table.end(), codePoint,
      [](const TReverseEntry& entry, char32_t c) { return entry.CodePoint < c; });
  // The search yields the first entry not below the character, which need not be the character
  // itself. U+20AC in code page 850 lands on U+2500, so the comparison turns it down.
  if (it == table.end() || it->CodePoint != codePoint) return std::nullopt;
  return it->Byte;
}

char32_t DecodeWindows1252Byte(unsigned char byte) {
  // An undefined byte falls back to its own value, so 0x81 becomes U+0081 instead of an error.
  return DecodeCodepageByte(TCodepage::cpAnsi1252, byte).value_or(byte);
}

std::string DecodeWindows1252(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) AppendUtf8(text, DecodeWindows1252Byte(static_cast<unsigned char>(c)));
  return text;
}

std::string CodepageToUtf8(TCodepage codepage, std::string_view bytes) {
  std::string out;
  // A starting guess for mostly ASCII text. Other characters take two or three bytes in UTF-8, and
  // the string grows if they are many.
  out.reserve(bytes.size() + bytes.size() / 4);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    const auto c = DecodeCodepageByte(codepage, byte);
    // Stops at the first undefined byte; the offset in the message counts from 0.
    if (!c)
      throw ECodepageError("Byte 0x" + Hex(byte, 2) + " at offset " + std::to_string(i) +
                           " is not defined in " + CodepageName(codepage));
    AppendUtf8(out, *c);
  }
  return out;
}

std::string Utf8ToCodepage(TCodepage codepage, std::string_view utf8) {
  std::string out;
  // Enough for any text, as each character takes at least one byte in UTF-8 and exactly one in the
  // code page.
  out.reserve(utf8.size());
  char32_t c;
  for (size_t pos = 0; NextCodePoint(utf8, pos, c);) {
    const auto byte = EncodeCodepageChar(codepage, c);
    if (!byte)
      throw ECodepageError("Character U+" + Hex(static_cast<unsigned>(c), 4) +
                           " cannot be written in " + CodepageName(codepage));
    out += static_cast<char>(*byte);
  }
  return out;
}

// Lets a caller choose an encoding without catching anything: malformed UTF-8 also answers false
// here, while Utf8ToCodepage lets EUnicodeError pass through.
bool CanEncode(TCodepage codepage, std::string_view utf8) {
  char32_t c;
  size_t pos = 0;
  try {
    while (NextCodePoint(utf8, pos, c))
      if (!EncodeCodepageChar(codepage, c)) return false;
  } catch (const EUnicodeError&) {
    return false;
  }
  return true;
}

}  // namespace pakton
