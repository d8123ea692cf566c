#include "documents/RtfCodepage.h"

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/Codepage.h"
#include "platform/Unicode.h"

namespace pakton {

namespace {

constexpr int kMacRoman = 10000;

std::string IconvName(int codepage) {
  return codepage == kMacRoman ? "MACINTOSH" : "CP" + std::to_string(codepage);
}

}  // namespace

int CharsetCodepage(int charset) {
  switch (charset) {
    case 77: return kMacRoman;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0;
  }
}

TCodepageDecoder::TCodepageDecoder(int codepage) : FCodepage(codepage) {
  if (codepage != 1252 && codepage != 850) {
    FHandle = iconv_open("UTF-32LE", IconvName(codepage).c_str());
  }
}

TCodepageDecoder::~TCodepageDecoder() {
  if (FHandle != reinterpret_cast<iconv_t>(-1)) iconv_close(FHandle);
}

std::optional<char32_t> TCodepageDecoder::Feed(unsigned char byte) {
  if (byte < 0x80 && FCount == 0) return byte;
  if (FHandle == reinterpret_cast<iconv_t>(-1)) {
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
  if (result == static_cast<size_t>(-1) && errno == EINVAL && FCount < sizeof FBytes) {
    return std::nullopt;
  }
  FCount = 0;
  iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
  if (result == static_cast<size_t>(-1) || outLeft != 0) return kReplacementChar;
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24);
}

TCodepageDecoder& TCodepageDecoders::For(int codepage) {
  std::unique_ptr<TCodepageDecoder>& decoder = FDecoders[codepage];
  if (!decoder) decoder = std::make_unique<TCodepageDecoder>(codepage);
  return *decoder;
}

}  // namespace pakton
