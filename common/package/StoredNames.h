#pragma once
// How a source path becomes the stored name of a record, which sources are
// stored without compression, and where a stored name lands when extracted.
// Stored names use "\" as separator.

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace pakton {

// "/home/ann/a.txt" -> "\home\ann\a.txt": the separator the stored names use.
std::string StoredPathOf(std::string_view sourcePath);

// The name after the last "\".
std::string StoredFileNameOf(std::string_view storedPath);

// Names relative to the folder the stored paths share; a drive prefix ("C:") is
// skipped. The common prefix is counted in characters and may end inside a folder name.
std::vector<std::string> RelativeNames(const std::vector<std::string>& storedPaths);

// The stored names of all sources for the writer's two name switches.
std::vector<std::string> StoredNamesOf(const std::vector<std::string>& sourcePaths, bool savePathInfo,
                                       bool saveRelPath);

// Blank-separated masks matched against a whole path with exact case:
// "*" any run of characters, "?" exactly one.
class TNotToCompressMasks {
public:
  explicit TNotToCompressMasks(std::string_view masks);
  bool Matches(std::string_view path) const;
  bool Empty() const { return FMasks.empty(); }

private:
  std::vector<std::u32string> FMasks;
};

bool MatchesMask(std::u32string_view mask, std::u32string_view text);

// Where a stored name lands, relative to the target folder. "\" and "/" both
// separate; ".", ".." and empty components and a drive prefix are dropped, so the
// result never leaves the target folder. With windowsNames every component is made one
// that Windows can hold (WindowsNames.h); the one-argument form does so in the Windows
// programs. Throws EPackageError for a name without a file name.
std::filesystem::path RelativeTargetOf(std::string_view storedName, bool windowsNames);
std::filesystem::path RelativeTargetOf(std::string_view storedName);

// The full target path of a stored name; creates its folders with all missing
// parents without passing through a symbolic link, and removes a symbolic link
// that sits where the file goes, so the file is created and never written through.
std::filesystem::path TargetPathOf(const std::filesystem::path& targetFolder, std::string_view storedName);

// The target paths of one extraction, as TargetPathOf gives them, but each folder is made or
// checked only for the first of its files: thousands of files share a few folders.
class TTargetPaths {
public:
  explicit TTargetPaths(std::filesystem::path targetFolder) : FTargetFolder(std::move(targetFolder)) {}
  std::filesystem::path Of(std::string_view storedName);

private:
  std::filesystem::path FTargetFolder;
  std::unordered_set<std::filesystem::path::string_type> FReady;
};

}  // namespace pakton
