#pragma once
// The files a run leaves behind: numbered package names of a series and the archive that
// may replace a package.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Errors.h"

namespace pakton {

// Folder + the file name up to its first "." + k + the extension from the last ".":
// "/out/my.pkg.exe" gives "/out/my1.exe".
std::filesystem::path NumberedTargetName(const std::filesystem::path& target, int k);

enum class TArchiveKind { akNone, akZip, akCab };

// "zip" and "cab" in any case; anything else (including a job's "none" and "lvp") is none.
TArchiveKind ArchiveKindFromText(std::string_view text);

// Wraps the package into a ".zip" or ".cab" of the same name and deletes the package when
// the archive is sound. Returns the path of the output: the archive, or the package when no
// archive was asked for or it could not be made. A missing package leaves nothing.
std::filesystem::path ArchivePackage(const std::filesystem::path& package, TArchiveKind kind);

// The form only the viewer opens: the package moved to the ".qlvp" of its name (an earlier
// one replaced) with its first 100 bytes overwritten by '|', so it no longer starts, and
// mode 0644. Returns the new path; throws EOutputError with the reason.
class EOutputError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};
std::filesystem::path ConvertToViewerForm(const std::filesystem::path& package);

}  // namespace pakton
