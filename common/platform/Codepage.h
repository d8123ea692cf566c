#pragma once
// The two single-byte code pages the file formats speak: the "ANSI" code page
// (Windows-1252) of old themes, jobs and lists, and the "OEM" code page (850) of ZIP names.

#include <optional>
#include <string>
#include <string_view>

#include "platform/Errors.h"

namespace pakton {

class ECodepageError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

enum class TCodepage { cpAnsi1252, cpOem850 };

// nullopt for a byte the code page leaves undefined (five of them in Windows-1252).
std::optional<char32_t> DecodeCodepageByte(TCodepage codepage, unsigned char byte);
// nullopt for a character the code page cannot hold.
std::optional<unsigned char> EncodeCodepageChar(TCodepage codepage, char32_t codePoint);

// Both directions throw ECodepageError naming the offending byte or character.
std::string CodepageToUtf8(TCodepage codepage, std::string_view bytes);
std::string Utf8ToCodepage(TCodepage codepage, std::string_view utf8);
bool CanEncode(TCodepage codepage, std::string_view utf8);

// Windows-1252 that never fails: the five bytes the code page leaves undefined stand for the
// C1 controls of the same value (U+0081 for 0x81), as the platform that wrote such files
// does, so they survive a save.
char32_t DecodeWindows1252Byte(unsigned char byte);
std::string DecodeWindows1252(std::string_view bytes);

inline std::string AnsiToUtf8(std::string_view bytes) {
  return CodepageToUtf8(TCodepage::cpAnsi1252, bytes);
}
inline std::string Utf8ToAnsi(std::string_view utf8) {
  return Utf8ToCodepage(TCodepage::cpAnsi1252, utf8);
}
inline std::string OemToUtf8(std::string_view bytes) {
  return CodepageToUtf8(TCodepage::cpOem850, bytes);
}
inline std::string Utf8ToOem(std::string_view utf8) {
  return Utf8ToCodepage(TCodepage::cpOem850, utf8);
}

}  // namespace pakton
