/*
 * Decodes length-prefixed strings and whole text files into UTF-8, and writes strings back in the
 * wide form. Counted reads compare their need with the bytes left, so a short stream throws before
 * the payload is read. The string readers then cut at the first NUL, whereas DecodeTextFile keeps
 * NULs.
 */
#include "documents/DocumentIO.h"

#include <algorithm>

#include "platform/Codepage.h"
#include "platform/Unicode.h"

namespace pakton {

namespace {

// The conversions below keep a NUL as a character; the string readers cut at it first.
std::string UnitsToUtf8(std::u16string_view units) {
  return Utf16ToUtf8(units, TInvalidText::itReplace);
}

}  // namespace

int64_t TDocumentReader::Remaining() { return FSize - FStream.Position(); }

int32_t TDocumentReader::ReadInt32() {
  if (Remaining() < 4) throw ETruncatedDocument();
  return FStream.ReadInt32();
}

void TDocumentReader::ReadBytes(void* buffer, size_t count) {
  if (Remaining() < static_cast<int64_t>(count)) throw ETruncatedDocument();
  FStream.ReadBuffer(buffer, count);
}

size_t TDocumentReader::ReadCount(size_t unitSize) {
  const int32_t count = ReadInt32();
  // The check comes before the callers allocate, so a corrupt count cannot request a huge buffer.
  // The 64-bit product cannot overflow: 3 units of 2 bytes need 6 bytes left.
  if (count < 0 || Remaining() < int64_t{count} * static_cast<int64_t>(unitSize))
    throw ETruncatedDocument();
  return static_cast<size_t>(count);
}

std::string TDocumentReader::ReadWideString() {
  std::string bytes(ReadCount(2) * 2, '\0');
  FStream.ReadBuffer(bytes.data(), bytes.size());
  return WideUnitsToUtf8(Utf16UnitsFromBytes(bytes, false));
}

std::string TDocumentReader::ReadAnsiString() {
  std::string bytes(ReadCount(1), '\0');
  FStream.ReadBuffer(bytes.data(), bytes.size());
  return AnsiStringToUtf8(bytes);
}

std::string TDocumentReader::ReadRest() {
  // A position beyond FSize makes Remaining negative, which would turn into an enormous size_t;
  // clamping gives an empty string.
  std::string bytes(static_cast<size_t>(std::max<int64_t>(Remaining(), 0)), '\0');
  FStream.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

void WriteWideString(TStream& stream, std::string_view utf8) {
  const std::u16string units = Utf8ToUtf16(utf8, TInvalidText::itReplace);
  std::string bytes;
  bytes.reserve(4 + 2 * units.size());
  const auto count = static_cast<uint32_t>(units.size());
  // Lowest byte first, whatever the host's byte order: 258 units give 02 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(count >> shift));
  for (const char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  stream.WriteBytes(bytes);
}

std::string WideUnitsToUtf8(std::u16string_view units) {
  // Without a NUL, find returns npos and substr keeps the whole text.
  return UnitsToUtf8(units.substr(0, units.find(u'\0')));
}

std::string AnsiStringToUtf8(std::string_view bytes) {
  return DecodeWindows1252(bytes.substr(0, bytes.find('\0')));
}

std::string DecodeTextFile(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return UnitsToUtf8(Utf16UnitsFromBytes(bytes.substr(2), false));
  if (bytes.starts_with("\xFE\xFF")) return UnitsToUtf8(Utf16UnitsFromBytes(bytes.substr(2), true));
  return DecodeWindows1252(bytes);
}

}  // namespace pakton
