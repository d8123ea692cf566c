#pragma once
// The folders the wizard works with: the program folder (stub template, shipped themes,
// optional switch files), the per-user data folder (settings, job history), the themes
// folder all users share, and the central folder in the documents folder where packages,
// jobs and lists are saved by default.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pakton {

inline constexpr const char* kUserDataFolderName = "VelmoraPakton4";
inline constexpr const char* kCentralFolderName = "Pakton 4 Zentrale";

struct TCreatorFolders {
  std::filesystem::path ApplicationPath;  // FApplicationPath
  std::filesystem::path UserDataPath;     // FUserDataPath
  std::filesystem::path ThemePath;        // FThemePath
  std::filesystem::path PersonalFolder;   // FPersonalFolder
  // Folders that could neither be found nor made; the user is told to end the program.
  std::vector<std::filesystem::path> NotWritable;

  // A central folder the user chose takes the default's place when it exists.
  bool UseCentralPath(const std::string& path);
  // name in the program folder, else in the data folder.
  std::optional<std::filesystem::path> FindOptionalFile(const std::string& name) const;
};

// Makes the folders that are missing.
TCreatorFolders LocateCreatorFolders(const std::filesystem::path& programFolder);

}  // namespace pakton
