/*
 * Holds the recent job paths in memory and moves them to and from a text file, one per line in
 * list order. Load, Add and Save share FPaths, whose first entry is the newest. Add and Clear
 * change memory only, so a change lasts only once Save is called.
 */
#include "creator/JobHistory.h"

#include <algorithm>
#include <system_error>

#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/TextFile.h"

namespace pakton {

TJobHistory TJobHistory::Load(const std::filesystem::path& file) {
  TJobHistory history;
  std::string text;
  try {
    text = ReadWholeFile(file);
  } catch (const EFileError&) {
    return history;  // no history yet
  }
  for (const std::string& line : SplitLines(DecodeText(text))) {
    if (history.FPaths.size() == kMaxEntries) break;
    if (!Trim(line).empty()) history.FPaths.push_back(line);
  }
  return history;
}

void TJobHistory::Save(const std::filesystem::path& file) const {
  std::error_code ignored;
  // Removed first because a replacement keeps an existing file's mode; this way the new file gets
  // 0600.
  std::filesystem::remove(file, ignored);
  if (FPaths.empty()) return;
  std::string text;
  for (const std::string& path : FPaths) text += path + "\r\n";
  ReplaceWholeFile(file, text, 0600);
}

void TJobHistory::Add(const std::string& path) {
  const bool present =
      std::ranges::any_of(FPaths, [&](const std::string& stored) { return SameTextAscii(stored, path); });
  if (present) return;
  if (FPaths.size() == kMaxEntries) FPaths.pop_back();
  FPaths.push_back(path);
  // Brings the appended path to the front and shifts the others back: a, b, c becomes c, a, b.
  std::rotate(FPaths.begin(), FPaths.end() - 1, FPaths.end());
}

std::vector<std::string> TJobHistory::ExistingPaths() const {
  std::vector<std::string> existing;
  for (const std::string& path : FPaths) {
    std::error_code error;
    // With the error code, a path that cannot be checked is left out instead of throwing.
    if (std::filesystem::is_regular_file(path, error)) existing.push_back(path);
  }
  return existing;
}

}  // namespace pakton
