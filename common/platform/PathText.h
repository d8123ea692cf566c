#pragma once
// Paths from and to the core's UTF-8 text. On Windows a path built from a plain char string
// would take it as the ANSI code page, so every conversion goes through these.

#include <filesystem>
#include <string>
#include <string_view>

namespace pakton {

inline std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string PathToUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace pakton
