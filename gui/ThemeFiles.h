#pragma once
// A theme file and the pictures that lie next to it under its name: the logo (".bmp") and
// the preview (".jpg"). Themes travel between systems, so a picture's extension may come
// in any letter case.

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace pakton {

inline constexpr std::string_view kLogoExtension = ".bmp";
inline constexpr std::string_view kPreviewExtension = ".jpg";

// The files named like themeFile with the extension in any letter case, the exact spelling
// first, then in name order.
std::vector<std::filesystem::path> SiblingFiles(const std::filesystem::path& themeFile,
                                                std::string_view extension);
std::optional<std::filesystem::path> FindSibling(const std::filesystem::path& themeFile,
                                                 std::string_view extension);

using TRemoveFile = std::function<std::error_code(const std::filesystem::path&)>;
std::error_code RemoveFile(const std::filesystem::path& file);

// What deleting a theme left behind.
struct TThemeDeletion {
  bool ThemeRemoved = false;
  std::vector<std::filesystem::path> Failed;  // files that could not be removed
};

// Removes the theme file, then its logos and previews. When the theme file stays, its
// pictures are kept too, so a theme is never left without them.
TThemeDeletion DeleteThemeFiles(const std::filesystem::path& themeFile,
                                const TRemoveFile& remove = RemoveFile);

}  // namespace pakton
