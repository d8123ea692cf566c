// Unpacking an arbitrary archive: no crash or hang, and nothing appears outside the target
// folder, nor any link inside it.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "archives/ZipExtraction.h"
#include "platform/Files.h"
#include "platform/TempFiles.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Root() {
  static const fs::path root = pakton::MakePrivateFolder("fuzz_zip_extraction");
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path archive = Root() / "input.zip";
  const fs::path target = Root() / "target";
  pakton::WriteWholeFile(archive, std::string_view(reinterpret_cast<const char*>(data), size));
  fs::create_directory(target);
  try {
    pakton::ExtractZipArchive(archive, target, {.MaxEntrySize = 1 << 20, .MaxTotalSize = 4 << 20, .MaxEntries = 64});
  } catch (const pakton::EArchiveError&) {
    // refused or damaged: fine
  }
  for (const auto& item : fs::directory_iterator(Root()))
    if (item.path() != archive && item.path() != target) std::abort();
  for (const auto& item : fs::recursive_directory_iterator(target))
    if (item.is_symlink()) std::abort();
  fs::remove_all(target);
  return 0;
}
