#include "platform/TempFiles.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/Errors.h"

namespace pakton {

namespace {

std::string Template(const std::filesystem::path& folder, const std::string& prefix) {
  return (folder / (prefix + "XXXXXX")).string();
}

}  // namespace

std::filesystem::path TempFolder() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

TTempFile::TTempFile(const std::string& prefix, const std::filesystem::path& folder) {
  std::string name = Template(folder, prefix);
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);  // mkstemp files are 0600
  if (fd < 0)
    throw EPaktonError("Cannot create a temporary file in " + folder.string() + ": " +
                       std::strerror(errno));
  ::close(fd);
  FPath = name;
}

TTempFile::~TTempFile() { Remove(); }

TTempFile::TTempFile(TTempFile&& other) noexcept : FPath(std::move(other.FPath)) {
  other.FPath.clear();
}

TTempFile& TTempFile::operator=(TTempFile&& other) noexcept {
  if (this != &other) {
    Remove();
    FPath = std::move(other.FPath);
    other.FPath.clear();
  }
  return *this;
}

void TTempFile::Remove() {
  if (FPath.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(FPath, ignored);
  FPath.clear();
}

std::filesystem::path MakePrivateFolder(const std::string& prefix,
                                        const std::filesystem::path& parent) {
  std::string name = Template(parent, prefix);
  if (!::mkdtemp(name.data()))
    throw EPaktonError("Cannot create a private folder in " + parent.string() + ": " +
                       std::strerror(errno));
  return name;
}

}  // namespace pakton
