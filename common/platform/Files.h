#pragma once
// Whole-file reading and writing with errors that name the file and the reason.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Errors.h"

namespace pakton {

class EFileError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

std::string ReadWholeFile(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

// Writes a temporary file beside path and renames it into place once it is complete, so a
// reader sees the old contents or the new, never a part. An existing file keeps its mode;
// a new one gets newMode.
void ReplaceWholeFile(const std::filesystem::path& path, std::string_view bytes, mode_t newMode = 0644);

}  // namespace pakton
