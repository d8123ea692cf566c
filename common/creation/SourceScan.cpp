#include "creation/SourceScan.h"

#include <system_error>

#include "platform/Text.h"

namespace pakton {

void ScanFolder(const std::filesystem::path& folder, bool recursive,
                std::vector<std::string>& sources) {
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error), end;
  for (; !error && it != end; it.increment(error)) {
    const std::filesystem::directory_entry& entry = *it;
    std::error_code statError;
    if (entry.is_symlink(statError)) {
      // A link counts as the file it names, never as a folder to walk into.
      if (entry.is_regular_file(statError)) sources.push_back(entry.path().string());
    } else if (entry.is_directory(statError)) {
      if (recursive) ScanFolder(entry.path(), true, sources);
    } else if (entry.is_regular_file(statError)) {
      sources.push_back(entry.path().string());
    }
  }
}

void AddSourcePiece(std::string_view piece, bool recursive, std::vector<std::string>& sources) {
  piece = Trim(piece);
  if (piece.empty()) return;
  const std::filesystem::path path = std::filesystem::absolute(piece).lexically_normal();
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error))
    sources.push_back(path.string());
  else if (std::filesystem::is_directory(path, error))
    ScanFolder(path, recursive, sources);
}

}  // namespace pakton
