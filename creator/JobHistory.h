#pragma once
// The recently used job files behind the drop-down of "Lade Job": at most ten paths, newest
// first, kept in "history.lst" in the per-user data folder.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace pakton {

inline constexpr const char* kJobHistoryFile = "history.lst";

class TJobHistory {
public:
  static constexpr size_t kMaxEntries = 10;

  // One path per line; blank lines and entries beyond the tenth are dropped.
  static TJobHistory Load(const std::filesystem::path& file);
  // Replaces the file; an empty history leaves none. Throws EFileError.
  void Save(const std::filesystem::path& file) const;

  // A path already present (letter case aside) changes nothing; otherwise it goes first and
  // the oldest drops out when the history is full.
  void Add(const std::string& path);
  void Clear() { FPaths.clear(); }

  const std::vector<std::string>& Paths() const { return FPaths; }
  // What the menu offers: the stored paths whose file still exists.
  std::vector<std::string> ExistingPaths() const;

private:
  std::vector<std::string> FPaths;
};

}  // namespace pakton
