#pragma once
// Where the creators find themes. Every program shares one themes folder in the common data
// folder; the command-line creator's older folder is still read where it exists, and the
// program folder's shipped themes stand in for a default theme nobody has put in place.

#include <filesystem>
#include <optional>
#include <vector>

namespace pakton {

inline constexpr const char* kThemeFolderName = "VelmoraPakton4Themes";
inline constexpr const char* kOlderThemeFolderName = "Pakton4Themes";
// The program folder's subfolder of shipped themes.
inline constexpr const char* kShippedThemesName = "Themes";
inline constexpr const char* kStandardThemeFile = "Standard.tsd";

struct TThemeFolders {
  std::filesystem::path Shared;              // looked in first; where themes are saved
  std::vector<std::filesystem::path> Older;  // looked in after Shared, in this order
  std::filesystem::path Shipped;             // only for the default theme

  // A theme or logo named relative to a themes folder (usually a bare file name), as found
  // in Shared or Older.
  std::optional<std::filesystem::path> Find(const std::filesystem::path& name) const;
  // Standard.tsd as Find sees it, else the shipped one.
  std::optional<std::filesystem::path> StandardTheme() const;
  // The folder in which Find sees name; Shared when none holds it.
  std::filesystem::path FolderOf(const std::filesystem::path& name) const;
};

// Shared is made when missing: in the common data folder, else the user's data folder, else
// the program folder; when none can be made it names the common one and is no folder.
// Older lists the older folders of the common and the user's data folder that exist.
TThemeFolders LocateThemeFolders(const std::filesystem::path& programFolder);

}  // namespace pakton
