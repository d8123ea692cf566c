/*
 * Finds and deletes the files that share a theme file's stem. SiblingFiles scans the folder and
 * orders the matches, FindSibling takes the first of them, and DeleteThemeFiles walks them all
 * once the theme itself is gone.
 */
#include "gui/ThemeFiles.h"

#include <algorithm>

#include "platform/Text.h"

namespace pakton {

std::vector<std::filesystem::path> SiblingFiles(const std::filesystem::path& themeFile,
                                                std::string_view extension) {
  // A bare name such as "a.tsd" has no parent path, so "." is scanned; the results are still
  // joined to the empty parent and stay bare names.
  const std::filesystem::path folder = themeFile.parent_path().empty() ? "." : themeFile.parent_path();
  const std::string stem = themeFile.stem().string();
  std::vector<std::filesystem::path> found;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::filesystem::path& file = it->path();
    if (file.stem() == stem && SameTextAscii(file.extension().string(), extension) &&
        it->is_regular_file(error))
      found.push_back(themeFile.parent_path() / file.filename());
  }
  std::sort(found.begin(), found.end(), [extension](const auto& a, const auto& b) {
    // For ".bmp", the files x.BMP, x.Bmp and x.bmp come out as x.bmp, x.BMP, x.Bmp.
    const bool exactA = a.extension() == extension, exactB = b.extension() == extension;
    return exactA != exactB ? exactA : a < b;
  });
  return found;
}

std::optional<std::filesystem::path> FindSibling(const std::filesystem::path& themeFile,
                                                 std::string_view extension) {
  auto found = SiblingFiles(themeFile, extension);
  if (found.empty()) return std::nullopt;
  return std::move(found.front());
}

// Removing a file that does not exist is no error for std::filesystem::remove, so it counts as
// success.
std::error_code RemoveFile(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::remove(file, error);
  return error;
}

TThemeDeletion DeleteThemeFiles(const std::filesystem::path& themeFile, const TRemoveFile& remove) {
  TThemeDeletion result;
  if (remove(themeFile)) {
    result.Failed.push_back(themeFile);
    return result;
  }
  result.ThemeRemoved = true;
  for (const std::string_view extension : {kLogoExtension, kPreviewExtension})
    for (const auto& picture : SiblingFiles(themeFile, extension))
      if (remove(picture)) result.Failed.push_back(picture);
  return result;
}

}  // namespace pakton
