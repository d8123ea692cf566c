#include "platform/TempFiles.h"

#include <system_error>

// Owning and removing a temporary file; making one is the platform's part.

namespace pakton {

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

}  // namespace pakton
