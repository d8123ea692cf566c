#pragma once
// Whole-file reading and writing with errors that name the file and the reason.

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

}  // namespace pakton
