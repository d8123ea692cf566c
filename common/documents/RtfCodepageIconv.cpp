/*
 * Decodes 8-bit text byte by byte through iconv: the constructor opens a converter, and Feed
 * collects bytes until they form one character. Without a converter it reads single bytes from a
 * table.
 */
#include "documents/RtfCodepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/Codepage.h"
#include "platform/Unicode.h"

namespace pakton {

namespace {

constexpr int kMacRoman = 10000;
const iconv_t kNoHandle = reinterpret_cast<iconv_t>(-1);

std::string IconvName(int codepage) {
  return codepage == kMacRoman ? "MACINTOSH" : "CP" + std::to_string(codepage);
}

}  // namespace

TCodepageDecoder::TCodepageDecoder(int codepage) : FCodepage(codepage) {
  if (codepage != 1252 && codepage != 850) {
    const iconv_t handle = iconv_open("UTF-32LE", IconvName(codepage).c_str());
    if (handle != kNoHandle) FHandle = handle;
  }
}

TCodepageDecoder::~TCodepageDecoder() {
  if (FHandle) iconv_close(FHandle);
}

std::optional<char32_t> TCodepageDecoder::Feed(unsigned char byte) {
  // Only when nothing is pending: the second byte of a character in code page 932 can be below
  // 0x80.
  if (byte < 0x80 && FCount == 0) return byte;
  if (!FHandle) {
    // An unknown code page reads as Windows-1252, like the documents that name none.
    const TCodepage table = FCodepage == 850 ? TCodepage::cpOem850 : TCodepage::cpAnsi1252;
    return DecodeCodepageByte(table, byte).value_or(kReplacementChar);
  }
  FBytes[FCount++] = static_cast<char>(byte);
  char* in = FBytes;
  size_t inLeft = FCount;
  unsigned char out[4];
  char* outPos = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof out;
  const size_t result = iconv(FHandle, &in, &inLeft, &outPos, &outLeft);
  // EINVAL means a valid but incomplete start, so the bytes stay and are converted again together
  // with the next one.
  if (result == static_cast<size_t>(-1) && errno == EINVAL && FCount < sizeof FBytes) {
    return std::nullopt;
  }
  FCount = 0;
  iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
  if (result == static_cast<size_t>(-1) || outLeft != 0) return kReplacementChar;
  // UTF-32LE has the lowest byte first: 42 30 00 00 is U+3042.
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24);
}

}  // namespace pakton
