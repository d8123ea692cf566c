#pragma once
// Building blocks of the system's own file formats (themes, jobs): length-prefixed strings,
// old 8-bit text and text files with or without a byte-order mark. Reading never goes past
// the end of the stream; a short stream raises ETruncatedDocument, which each format turns
// into its own error.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Errors.h"
#include "platform/Stream.h"

namespace pakton {

class ETruncatedDocument : public EPaktonError {
public:
  ETruncatedDocument() : EPaktonError("Document ends early") {}
};

class TDocumentReader {
public:
  explicit TDocumentReader(TStream& stream) : FStream(stream), FSize(stream.Size()) {}

  int64_t Remaining();

  int32_t ReadInt32();
  void ReadBytes(void* buffer, size_t count);
  // Int32 count of UTF-16 code units, then the units; the text ends at its first NUL.
  std::string ReadWideString();
  // Int32 count of bytes of Windows-1252 text; the text ends at its first NUL.
  std::string ReadAnsiString();
  // Everything up to the end of the stream.
  std::string ReadRest();

private:
  size_t ReadCount(size_t unitSize);

  TStream& FStream;
  int64_t FSize;
};

// Int32 count of UTF-16 code units, then the UTF-16LE units; "" is the Int32 0 alone.
void WriteWideString(TStream& stream, std::string_view utf8);

// UTF-16 code units up to the first NUL, as UTF-8; unpaired surrogates become U+FFFD.
std::string WideUnitsToUtf8(std::u16string_view units);

// Windows-1252 up to the first NUL, as UTF-8. The five bytes the code page leaves undefined
// become the control characters of the same number, as the platform's own conversion does.
std::string AnsiStringToUtf8(std::string_view bytes);

// A text file's bytes as UTF-8: a byte-order mark selects UTF-8, UTF-16LE or UTF-16BE;
// without one the text is Windows-1252.
std::string DecodeTextFile(std::string_view bytes);

}  // namespace pakton
