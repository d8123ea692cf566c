/*
 * Works out the folders of the program, creating some and falling back to others.
 * LocateCreatorFolders fills the structure once, and UseCentralPath may replace the central folder
 * later. File system errors are turned into a plain no instead of exceptions.
 */
#include "creator/CreatorFolders.h"

#include <system_error>

#include "creation/ThemeFolders.h"
#include "platform/Folders.h"
#include "platform/Text.h"

namespace pakton {

namespace {

bool IsFolder(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

bool MakeFolder(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  // create_directories also returns false when the folder already exists, so the folder itself is
  // checked instead.
  return IsFolder(path);
}

}  // namespace

bool TCreatorFolders::UseCentralPath(const std::string& path) {
  const std::string_view trimmed = Trim(path);
  // On refusal PersonalFolder keeps its earlier value.
  if (trimmed.empty() || !IsFolder(trimmed)) return false;
  PersonalFolder = trimmed;
  return true;
}

std::optional<std::filesystem::path> TCreatorFolders::FindOptionalFile(const std::string& name) const {
  for (const auto& folder : {ApplicationPath, UserDataPath}) {
    std::error_code error;
    // An empty folder is skipped, since joining it with name would search the current directory.
    if (!folder.empty() && std::filesystem::is_regular_file(folder / name, error)) return folder / name;
  }
  return std::nullopt;
}

TCreatorFolders LocateCreatorFolders(const std::filesystem::path& programFolder) {
  TCreatorFolders folders;
  folders.ApplicationPath = programFolder;
  // Without a configuration folder the program folder keeps the settings, as before.
  folders.UserDataPath = MakeFolder(UserConfigFolder()) ? UserConfigFolder() / kUserDataFolderName : programFolder;
  if (!MakeFolder(folders.UserDataPath)) folders.NotWritable.push_back(folders.UserDataPath);

  folders.ThemePath = LocateThemeFolders(programFolder).Shared;
  // This folder is only looked for, not created here.
  if (!IsFolder(folders.ThemePath)) folders.NotWritable.push_back(folders.ThemePath);

  const std::filesystem::path documents = DocumentsFolder();
  folders.PersonalFolder = MakeFolder(documents / kCentralFolderName) ? documents / kCentralFolderName : documents;
  return folders;
}

}  // namespace pakton
