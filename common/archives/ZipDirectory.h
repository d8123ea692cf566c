#pragma once
// Lists the entry names of a ZIP archive from its central directory, without inflating
// anything. The directory is taken to end right before the end-of-central-directory record,
// so archives with data in front of them (self-extracting ones) list as well.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pakton {

// Reads up to count bytes at offset; fewer only at the end of the archive or on a read error.
using TZipReadAt = std::function<size_t(uint64_t offset, void* buffer, size_t count)>;
// Receives one entry name (UTF-8, every "/" turned into "\"); returns false to stop the listing.
using TZipNameHandler = std::function<bool(const std::string& name)>;

// Calls onName for each central-directory entry in order. A damaged archive (no end record, a
// multi-disk archive, a header that cannot be read whole or has a wrong signature, a read
// error) ends the listing quietly. Exceptions thrown by onName pass through.
void ListZipEntryNames(uint64_t size, const TZipReadAt& readAt, const TZipNameHandler& onName);

// The same for a file; a file that cannot be opened or is no regular file lists nothing.
void ListZipFileEntryNames(const std::string& path, const TZipNameHandler& onName);

// Name bytes of a central-directory header to UTF-8: UTF-8 when the header's flags say so and
// the bytes are valid UTF-8, otherwise code page 850 for archives made on MS-DOS, OS/2 HPFS or
// (by version 5.0) NTFS hosts and Windows-1252 for all others. The five bytes Windows-1252
// leaves undefined become the control characters of the same value, as Windows decodes them,
// so every name lists and different names stay different. "/" becomes "\".
std::string DecodeZipName(std::string_view raw, uint16_t versionMadeBy, uint16_t flags);

}  // namespace pakton
