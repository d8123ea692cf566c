#include "creation/Outputs.h"

#include <system_error>

#include "archives/Archives.h"
#include "platform/Text.h"

namespace pakton {

std::filesystem::path NumberedTargetName(const std::filesystem::path& target, int k) {
  const std::string name = target.filename().string();
  const size_t firstDot = name.find('.');
  const size_t lastDot = name.rfind('.');
  const std::string stem = name.substr(0, firstDot);
  const std::string extension = lastDot == std::string::npos ? "" : name.substr(lastDot);
  return target.parent_path() / (stem + std::to_string(k) + extension);
}

TArchiveKind ArchiveKindFromText(std::string_view text) {
  if (SameTextAscii(text, "zip")) return TArchiveKind::akZip;
  if (SameTextAscii(text, "cab")) return TArchiveKind::akCab;
  return TArchiveKind::akNone;
}

std::filesystem::path ArchivePackage(const std::filesystem::path& package, TArchiveKind kind) {
  if (kind == TArchiveKind::akNone) return package;
  std::filesystem::path archive = package;
  archive.replace_extension(kind == TArchiveKind::akZip ? ".zip" : ".cab");
  std::error_code error;
  if (!std::filesystem::is_regular_file(package, error)) {
    // Nothing was written (cancel, empty password): a stale archive must not pass for it.
    std::filesystem::remove(archive, error);
    return archive;
  }
  bool sound = false;
  try {
    if (kind == TArchiveKind::akZip) {
      WriteZipArchive(archive, package);
      sound = IsValidZipArchive(archive);
    } else {
      WriteCabArchive(archive, package);
      sound = true;
    }
  } catch (const EArchiveError&) {
    sound = kind == TArchiveKind::akZip && IsValidZipArchive(archive);
  }
  if (!sound) {
    std::filesystem::remove(archive, error);
    return package;
  }
  std::filesystem::remove(package, error);
  return archive;
}

}  // namespace pakton
