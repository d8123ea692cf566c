#pragma once
// Byte layout of a package: stub, files section, clear sections, layout block, markers.
// Integers are int32 little-endian; text sections and attachments carry their count
// after the data because the reader walks from the end of the file.

#include <cstdint>
#include <string_view>

#include "platform/Errors.h"
#include "platform/Stream.h"

namespace pakton {

// A file that is no package, or a package whose sections do not fit the file.
class EPackageError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

inline constexpr int32_t kKindOrdinary = 176543;
inline constexpr int32_t kKindInstaller = 929863;
inline constexpr int32_t kWebControlled = 564897;
inline constexpr int32_t kNotWebControlled = 564157;

inline constexpr int64_t kLayoutBlockSize = 18326;
inline constexpr int64_t kAttachmentTrailerSize = 16;
inline constexpr int64_t kRecordHeaderSize = 16;
// The window at the end of a file in which the kind marker is searched.
inline constexpr int64_t kEndSearchWindow = 102400;
// Stands for an empty control-script location.
inline constexpr std::string_view kNoPHPLocation = "none";

inline bool IsKindMarker(int32_t value) { return value == kKindOrdinary || value == kKindInstaller; }
inline bool IsWebMarker(int32_t value) { return value == kWebControlled || value == kNotWebControlled; }

// A stored size that differs from the uncompressed size means a zlib stream.
inline bool IsCompressed(int64_t storedSize, int64_t uncompressedSize) {
  return storedSize != uncompressedSize;
}

// The largest section or file size the 32-bit counts can describe.
inline constexpr int64_t kMaxSectionSize = INT32_MAX;

void WriteTextSection(TStream& out, std::string_view utf8);
void WriteAttachmentTrailer(TStream& out, int32_t storedSize, int32_t uncompressedSize);

}  // namespace pakton
