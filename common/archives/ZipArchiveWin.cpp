#include "archives/Archives.h"

// minizip has no Windows build among the cross libraries, so the Windows stub wraps nothing
// into ZIP: its callers then keep the program itself.

namespace pakton {

void WriteZipArchive(const std::filesystem::path&, const std::filesystem::path&) {
  throw EArchiveError("ZIP archives are not available in this program");
}

bool IsValidZipArchive(const std::filesystem::path&) { return false; }

}  // namespace pakton
