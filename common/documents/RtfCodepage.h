#pragma once
// The Windows code pages of RTF's 8-bit text (\ansicpg, a font's \fcharset or \cpg):
// Windows-1252 and 850 from our own tables, the others through the system's converter
// (the C library's iconv, or Windows' own code pages).

#include <map>
#include <memory>
#include <optional>

namespace pakton {

// The code page of an RTF font character set; 0 for "the document's code page".
int CharsetCodepage(int charset);

// Decodes one code page, byte by byte; multi-byte code pages (932, 936, 949, 950) deliver a
// character with its last byte. A byte sequence the code page does not define gives U+FFFD.
class TCodepageDecoder {
public:
  explicit TCodepageDecoder(int codepage);
  ~TCodepageDecoder();
  TCodepageDecoder(const TCodepageDecoder&) = delete;
  TCodepageDecoder& operator=(const TCodepageDecoder&) = delete;

  // nullopt while a character still waits for its further bytes.
  std::optional<char32_t> Feed(unsigned char byte);
  bool Pending() const { return FCount > 0; }

private:
  int FCodepage;
  void* FHandle = nullptr;  // the system converter's; none for 1252 and 850
  char FBytes[4] = {};
  size_t FCount = 0;
};

// One decoder per code page, made when first needed.
class TCodepageDecoders {
public:
  TCodepageDecoder& For(int codepage);

private:
  std::map<int, std::unique_ptr<TCodepageDecoder>> FDecoders;
};

}  // namespace pakton
