/*
 * Appends the sizes that close text sections and attachments.
 */
#include "package/PackageFormat.h"

namespace pakton {

void WriteTextSection(TStream& out, std::string_view utf8) {
  out.WriteBytes(utf8);
  // Counts bytes, not characters.
  out.WriteInt32(static_cast<int32_t>(utf8.size()));
}

void WriteAttachmentTrailer(TStream& out, int32_t storedSize, int32_t uncompressedSize) {
  // Four int32 fields make up kAttachmentTrailerSize: 4 * 4 = 16.
  out.WriteInt32(storedSize);
  out.WriteInt32(uncompressedSize);
  out.WriteInt32(storedSize);
  out.WriteInt32(0);
}

}  // namespace pakton
