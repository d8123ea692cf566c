/*
 * Maps RTF font character sets to code pages and keeps one decoder per code page, so a half-read
 * multi-byte character survives while text in another code page is decoded.
 */
#include "documents/RtfCodepage.h"

namespace pakton {

namespace {

constexpr int kMacRoman = 10000;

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

TCodepageDecoder& TCodepageDecoders::For(int codepage) {
  std::unique_ptr<TCodepageDecoder>& decoder = FDecoders[codepage];
  // A new map slot holds a null pointer, so the first request for a code page creates its decoder.
  if (!decoder) decoder = std::make_unique<TCodepageDecoder>(codepage);
  return *decoder;
}

}  // namespace pakton
