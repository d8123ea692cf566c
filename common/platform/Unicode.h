#pragma once
// UTF-8 is the text form of the core; UTF-16 appears only where a file format stores it.

#include <string>
#include <string_view>

#include "platform/Errors.h"

namespace pakton {

class EUnicodeError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

// What a conversion does with a malformed sequence (bad UTF-8, unpaired surrogate).
enum class TInvalidText { itThrow, itReplace };

inline constexpr char32_t kReplacementChar = 0xFFFD;

bool IsValidUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t codePoint);

// Decodes one code point at text[pos] and advances pos; returns false at the end.
// A malformed sequence consumes one byte and yields kReplacementChar, or throws with itThrow.
bool NextCodePoint(std::string_view text, size_t& pos, char32_t& codePoint,
                   TInvalidText invalid = TInvalidText::itThrow);

std::u32string Utf8ToCodePoints(std::string_view text, TInvalidText invalid = TInvalidText::itThrow);
std::string CodePointsToUtf8(std::u32string_view codePoints);
size_t CodePointCount(std::string_view text);

// The 16-bit units of bytes in the given byte order; an odd last byte is left out.
std::u16string Utf16UnitsFromBytes(std::string_view bytes, bool bigEndian);

std::u16string Utf8ToUtf16(std::string_view text, TInvalidText invalid = TInvalidText::itThrow);
std::string Utf16ToUtf8(std::u16string_view text, TInvalidText invalid = TInvalidText::itThrow);

}  // namespace pakton
