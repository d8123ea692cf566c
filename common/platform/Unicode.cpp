/*
 * Converts between UTF-8, code points and UTF-16. WellFormedLength alone decides what valid UTF-8
 * is: IsValidUtf8 stops at its first 0, while NextCodePoint turns a 0 into an exception or U+FFFD,
 * and the UTF-8 readers loop over NextCodePoint. UTF-8 output goes through AppendUtf8, which keeps
 * it well formed whatever value it is given.
 */
#include "platform/Unicode.h"

namespace pakton {

namespace {

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Length of a well-formed sequence starting at text[pos], or 0 (RFC 3629: no overlongs,
// no surrogates, nothing above U+10FFFF).
size_t WellFormedLength(std::string_view text, size_t pos, char32_t& out) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  // The caller guarantees pos < text.size(); only the later bytes are checked against the end.
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    out = lead;
    return 1;
  }
  size_t length;
  char32_t value;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  // Must come before the loop, which reads length - 1 bytes past the lead.
  if (pos + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  // The minimum per length catches overlong forms: C0 80 decodes to 0, below 0x80, and is refused.
  if (value < minimum || value > 0x10FFFF || IsSurrogate(value)) return 0;
  out = value;
  return length;
}

}  // namespace

bool NextCodePoint(std::string_view text, size_t& pos, char32_t& codePoint, TInvalidText invalid) {
  if (pos >= text.size()) return false;
  const size_t length = WellFormedLength(text, pos, codePoint);
  if (length == 0) {
    if (invalid == TInvalidText::itThrow)
      throw EUnicodeError("Invalid UTF-8 sequence at byte " + std::to_string(pos));
    codePoint = kReplacementChar;
    // Stepping one byte lets decoding resume at the next valid lead: E2 82 41 yields U+FFFD,
    // U+FFFD, 'A'.
    ++pos;
    return true;
  }
  pos += length;
  return true;
}

bool IsValidUtf8(std::string_view text) {
  char32_t ignored;
  for (size_t pos = 0; pos < text.size();) {
    const size_t length = WellFormedLength(text, pos, ignored);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || IsSurrogate(c)) c = kReplacementChar;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+20AC becomes E2 82 AC: 4, 6 and 6 bits from the top down.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::u32string Utf8ToCodePoints(std::string_view text, TInvalidText invalid) {
  std::u32string out;
  // Enough room, as a code point takes at least one byte, malformed ones included.
  out.reserve(text.size());
  char32_t c;
  for (size_t pos = 0; NextCodePoint(text, pos, c, invalid);) out += c;
  return out;
}

std::string CodePointsToUtf8(std::u32string_view codePoints) {
  std::string out;
  out.reserve(codePoints.size());
  for (char32_t c : codePoints) AppendUtf8(out, c);
  return out;
}

// A byte that starts no well-formed sequence counts as one code point, so bad input is counted
// instead of throwing.
size_t CodePointCount(std::string_view text) {
  size_t count = 0;
  char32_t c;
  for (size_t pos = 0; NextCodePoint(text, pos, c, TInvalidText::itReplace);) ++count;
  return count;
}

std::u16string Utf16UnitsFromBytes(std::string_view bytes, bool bigEndian) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    units[i] = static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
  }
  return units;
}

std::u16string Utf8ToUtf16(std::string_view text, TInvalidText invalid) {
  std::u16string out;
  out.reserve(text.size());
  char32_t c;
  for (size_t pos = 0; NextCodePoint(text, pos, c, invalid);) {
    if (c < 0x10000) {
      out += static_cast<char16_t>(c);
    } else {
      // U+1F600 leaves 0xF600: its upper ten bits 0x3D give D83D, its lower ten 0x200 give DE00.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text, TInvalidText invalid) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsSurrogate(c)) {
      // A pair is a high half directly followed by a low one; a low half on its own, or a high
      // half at the end, is unpaired.
      const bool paired = c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                          text[i + 1] <= 0xDFFF;
      if (paired) {
        // ++i consumes the low half too; D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
      } else if (invalid == TInvalidText::itThrow) {
        throw EUnicodeError("Unpaired UTF-16 surrogate at unit " + std::to_string(i));
      } else {
        c = kReplacementChar;
      }
    }
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace pakton
