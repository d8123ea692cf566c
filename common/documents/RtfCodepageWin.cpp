#include "documents/RtfCodepage.h"

#include <windows.h>

#include "platform/Codepage.h"
#include "platform/Unicode.h"

// Windows decodes its own code pages; the handle only marks one it knows.

namespace pakton {

TCodepageDecoder::TCodepageDecoder(int codepage) : FCodepage(codepage) {
  if (codepage != 1252 && codepage != 850 && ::IsValidCodePage(static_cast<UINT>(codepage)))
    FHandle = this;
}

TCodepageDecoder::~TCodepageDecoder() = default;

std::optional<char32_t> TCodepageDecoder::Feed(unsigned char byte) {
  if (byte < 0x80 && FCount == 0) return byte;
  if (!FHandle) {
    // An unknown code page reads as Windows-1252, like the documents that name none.
    const TCodepage table = FCodepage == 850 ? TCodepage::cpOem850 : TCodepage::cpAnsi1252;
    return DecodeCodepageByte(table, byte).value_or(kReplacementChar);
  }
  FBytes[FCount++] = static_cast<char>(byte);
  const auto codepage = static_cast<UINT>(FCodepage);
  if (FCount == 1 && ::IsDBCSLeadByteEx(codepage, byte)) return std::nullopt;
  wchar_t wide[2];
  const int units = ::MultiByteToWideChar(codepage, MB_ERR_INVALID_CHARS, FBytes, static_cast<int>(FCount), wide, 2);
  FCount = 0;
  if (units == 1) return wide[0];
  if (units == 2 && wide[0] >= 0xD800 && wide[0] < 0xDC00)
    return 0x10000 + ((static_cast<char32_t>(wide[0]) - 0xD800) << 10) + (static_cast<char32_t>(wide[1]) - 0xDC00);
  return kReplacementChar;
}

}  // namespace pakton
