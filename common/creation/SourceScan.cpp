#include "creation/SourceScan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <system_error>

#include "platform/Text.h"

namespace pakton {

namespace {

// The kind of an entry as the folder listing gives it, asked of the file system only when the
// listing does not say.
unsigned char KindOf(const dirent& entry, const std::string& path) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type;
  struct stat info{};
  if (::lstat(path.c_str(), &info) != 0) return DT_UNKNOWN;
  return static_cast<unsigned char>(IFTODT(info.st_mode));
}

bool NamesRegularFile(const std::string& link) {
  struct stat info{};
  return ::stat(link.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Walks with one growing path string and the listing's own file kinds: a folder of thousands
// of files then costs no call per file beyond the listing.
void ScanInto(std::string& path, bool recursive, std::vector<std::string>& sources) {
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(path.c_str()), ::closedir);
  if (!folder) return;
  if (path.empty() || path.back() != '/') path += '/';
  const size_t base = path.size();
  while (const dirent* entry = ::readdir(folder.get())) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    path.resize(base);
    path += entry->d_name;
    switch (KindOf(*entry, path)) {
      case DT_LNK:  // a link counts as the file it names, never as a folder to walk into
        if (NamesRegularFile(path)) sources.push_back(path);
        break;
      case DT_DIR:
        if (recursive) ScanInto(path, true, sources);
        break;
      case DT_REG:
        sources.push_back(path);
        break;
      default:
        break;
    }
  }
}

}  // namespace

void ScanFolder(const std::filesystem::path& folder, bool recursive,
                std::vector<std::string>& sources) {
  std::string path = folder.string();
  if (path.empty()) return;
  ScanInto(path, recursive, sources);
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
