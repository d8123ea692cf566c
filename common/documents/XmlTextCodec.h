#pragma once
// The byte encodings an XML document is read and written in. Text inside the program is
// UTF-8; reading never fails, whatever the bytes are.

#include <cstdint>
#include <string>
#include <string_view>

namespace pakton {

enum class TXmlTextEncoding : uint8_t { xeUtf8, xeUtf16LE, xeUtf16BE, xeAnsi };

// Decodes a byte stream block by block into UTF-8; a sequence split between two blocks is
// held back until the next. Malformed UTF-8 or UTF-16 becomes U+FFFD; an ANSI byte that
// Windows-1252 leaves undefined becomes the control character of the same value (U+0081 for
// 0x81), as the Windows converter does, so that it survives a save.
class TXmlTextDecoder {
public:
  explicit TXmlTextDecoder(TXmlTextEncoding encoding) : FEncoding(encoding) {}

  TXmlTextEncoding Encoding() const { return FEncoding; }
  void SetEncoding(TXmlTextEncoding encoding) { FEncoding = encoding; }

  // Appends the decoded text of bytes to out.
  void Decode(std::string_view bytes, std::string& out);
  // Appends what the held-back bytes stand for at the end of the data.
  void Finish(std::string& out);

private:
  void DecodeUtf8(std::string_view bytes, std::string& out);
  void DecodeUtf16(std::string_view bytes, std::string& out);

  TXmlTextEncoding FEncoding;
  std::string FPending;
};

// Whole-text conversions; the writer only ever writes UTF-8 or ANSI.
std::string DecodeXmlText(std::string_view bytes, TXmlTextEncoding encoding);
// A character that Windows-1252 cannot hold is written as "?", as the Windows converter does.
std::string Utf8ToXmlAnsi(std::string_view utf8);

}  // namespace pakton
