#pragma once
// Wrapping one file into a standard archive for people whose mail or upload refuses
// programs: ZIP with deflate (minizip) and Microsoft Cabinet with MSZIP (libgcab).

#include <filesystem>

#include "platform/Errors.h"

namespace pakton {

class EArchiveError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

// Replaces archive with a ZIP holding file under its name without folder, made as on Unix:
// a file its owner may run keeps mode 0755 when unzipped, any other gets 0644. A name that
// is not plain ASCII is stored as UTF-8 with the UTF-8 flag.
void WriteZipArchive(const std::filesystem::path& archive, const std::filesystem::path& file);
// True when the archive opens and every entry reads back with its checksum.
bool IsValidZipArchive(const std::filesystem::path& archive);

// Replaces archive with a cabinet holding file under its name without folder.
void WriteCabArchive(const std::filesystem::path& archive, const std::filesystem::path& file);

}  // namespace pakton
