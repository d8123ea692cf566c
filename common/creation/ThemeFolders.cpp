/*
 * Decides which folders hold themes and looks names up in them. LocateThemeFolders fills the
 * folder list once, and the lookups then test the disk on every call, so a theme added later is
 * found without a new list.
 */
#include "creation/ThemeFolders.h"

#include <system_error>

#include "platform/Folders.h"

namespace pakton {

namespace {

bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

bool IsFolder(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

}  // namespace

std::optional<std::filesystem::path> TThemeFolders::Find(const std::filesystem::path& name) const {
  if (name.empty()) return std::nullopt;
  // Joining with an absolute name yields that name alone, so an absolute path to an existing file
  // is found as it is.
  if (IsFile(Shared / name)) return Shared / name;
  for (const auto& folder : Older)
    if (IsFile(folder / name)) return folder / name;
  return std::nullopt;
}

std::optional<std::filesystem::path> TThemeFolders::StandardTheme() const {
  if (auto found = Find(kStandardThemeFile)) return found;
  // With Shipped empty the joined path would be relative and would pick up a file from the working
  // folder.
  if (!Shipped.empty() && IsFile(Shipped / kStandardThemeFile)) return Shipped / kStandardThemeFile;
  return std::nullopt;
}

std::filesystem::path TThemeFolders::FolderOf(const std::filesystem::path& name) const {
  const auto found = Find(name);
  // For a name with a subfolder, such as "a/b.bmp", this is the subfolder "a" and not the themes
  // folder.
  return found ? found->parent_path() : Shared;
}

TThemeFolders LocateThemeFolders(const std::filesystem::path& programFolder) {
  TThemeFolders folders;
  folders.Shipped = programFolder / kShippedThemesName;
  folders.Shared = SharedDataFolder(kThemeFolderName);
  std::error_code error;
  std::filesystem::create_directories(folders.Shared, error);
  // The folder is tested instead of the result of create_directories, which is also false when the
  // folder already existed.
  if (!IsFolder(folders.Shared)) {
    const auto fallback = programFolder / kThemeFolderName;
    std::filesystem::create_directories(fallback, error);
    folders.Shared = IsFolder(fallback) ? fallback : CommonAppDataFolder() / kThemeFolderName;
  }
  for (const auto& base : {CommonAppDataFolder(), UserDataFolder()}) {
    const auto older = base / kOlderThemeFolderName;
    if (IsFolder(older)) folders.Older.push_back(older);
  }
  return folders;
}

}  // namespace pakton
