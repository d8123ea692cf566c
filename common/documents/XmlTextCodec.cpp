/*
 * Converts XML bytes to UTF-8 text, either block by block or whole, and UTF-8 text back to
 * Windows-1252 bytes. Decode picks a path by encoding; the UTF-8 and UTF-16 paths put the kept
 * bytes in front of the new block, convert what is complete and keep the rest in FPending. Finish
 * must follow the last block, or a cut-off character at the end would vanish without a replacement
 * mark.
 */
#include "documents/XmlTextCodec.h"

#include "platform/Codepage.h"
#include "platform/Unicode.h"

namespace pakton {

namespace {

// Bytes at the end of data that start a UTF-8 sequence the data does not complete.
size_t IncompleteUtf8Tail(std::string_view data) {
  // Looks for the last lead byte. Data ending in E2 82 gives 2, since E2 needs three bytes; E2 82
  // AC gives 0. Three continuation bytes in a row are either the end of a full four-byte sequence
  // or malformed, so nothing is held.
  for (size_t back = 1; back <= 3 && back <= data.size(); ++back) {
    const auto byte = static_cast<unsigned char>(data[data.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

void AppendReplacingMalformed(std::string_view utf8, std::string& out) {
  if (IsValidUtf8(utf8)) {
    out.append(utf8);
    return;
  }
  char32_t c;
  for (size_t pos = 0; NextCodePoint(utf8, pos, c, TInvalidText::itReplace);) AppendUtf8(out, c);
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

void TXmlTextDecoder::Decode(std::string_view bytes, std::string& out) {
  switch (FEncoding) {
    case TXmlTextEncoding::xeUtf8:
      DecodeUtf8(bytes, out);
      break;
    case TXmlTextEncoding::xeUtf16LE:
    case TXmlTextEncoding::xeUtf16BE:
      DecodeUtf16(bytes, out);
      break;
    case TXmlTextEncoding::xeAnsi:
      for (const char byte : bytes) AppendUtf8(out, DecodeWindows1252Byte(static_cast<unsigned char>(byte)));
      break;
  }
}

void TXmlTextDecoder::Finish(std::string& out) {
  if (FPending.empty()) return;
  // UTF-16 leaves one to three bytes: one or two give one U+FFFD, three give two.
  if (FEncoding == TXmlTextEncoding::xeUtf8) {
    AppendReplacingMalformed(FPending, out);
  } else {
    // an unpaired high surrogate, an odd last byte, or both
    for (size_t i = 0; i < (FPending.size() + 1) / 2; ++i) AppendUtf8(out, kReplacementChar);
  }
  FPending.clear();
}

void TXmlTextDecoder::DecodeUtf8(std::string_view bytes, std::string& out) {
  // Declared out here because bytes may point into it until the end of the method.
  std::string joined;
  if (!FPending.empty()) {
    joined = std::move(FPending);
    joined.append(bytes);
    bytes = joined;
  }
  const size_t tail = IncompleteUtf8Tail(bytes);
  std::string pending(bytes.substr(bytes.size() - tail));
  AppendReplacingMalformed(bytes.substr(0, bytes.size() - tail), out);
  FPending = std::move(pending);
}

void TXmlTextDecoder::DecodeUtf16(std::string_view bytes, std::string& out) {
  std::string joined;
  if (!FPending.empty()) {
    joined = std::move(FPending);
    joined.append(bytes);
    bytes = joined;
  }
  const bool bigEndian = FEncoding == TXmlTextEncoding::xeUtf16BE;
  std::u16string units = Utf16UnitsFromBytes(bytes, bigEndian);
  // With five bytes whose second unit is D83D, held becomes 1 + 2 = 3 and only the first unit is
  // converted now.
  size_t held = bytes.size() % 2;
  if (!units.empty() && IsHighSurrogate(units.back())) {
    units.pop_back();
    held += 2;
  }
  std::string pending(bytes.substr(bytes.size() - held));
  out += Utf16ToUtf8(units, TInvalidText::itReplace);
  FPending = std::move(pending);
}

std::string DecodeXmlText(std::string_view bytes, TXmlTextEncoding encoding) {
  TXmlTextDecoder decoder(encoding);
  std::string text;
  decoder.Decode(bytes, text);
  decoder.Finish(text);
  return text;
}

std::string Utf8ToXmlAnsi(std::string_view utf8) {
  std::string bytes;
  bytes.reserve(utf8.size());
  char32_t c;
  for (size_t pos = 0; NextCodePoint(utf8, pos, c, TInvalidText::itReplace);) {
    if (const auto byte = EncodeCodepageChar(TCodepage::cpAnsi1252, c)) {
      bytes += static_cast<char>(*byte);
    } else if (c >= 0x80 && c <= 0xFF && DecodeWindows1252Byte(static_cast<unsigned char>(c)) == c) {
      // U+0081 goes back to byte 0x81, matching the decoder. U+0080 fails the test, as byte 0x80
      // decodes to the euro sign, and becomes "?".
      bytes += static_cast<char>(c);
    } else {
      bytes += '?';
    }
  }
  return bytes;
}

}  // namespace pakton
