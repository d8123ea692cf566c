/*
 * Handles what happens to a package file after it is written: numbering its name, wrapping it in a
 * ZIP or CAB archive, or turning it into the viewer form. The package is removed only once its
 * replacement is complete, so a failed archive step still leaves the package itself. Callers must
 * go on with the returned path, since the file may have moved there.
 */
#include "creation/Outputs.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archives/Archives.h"
#include "platform/Text.h"

namespace pakton {

// Cuts the stem at the first dot but takes the extension from the last one: "tool.v2.exe" with k =
// 3 becomes "tool3.exe", and "tool" without a dot becomes "tool3".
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
    // An exception does not by itself condemn a ZIP: if the file on disk still validates, it is
    // kept. A CAB has no such check here and counts as failed.
    sound = kind == TArchiveKind::akZip && IsValidZipArchive(archive);
  }
  if (!sound) {
    std::filesystem::remove(archive, error);
    return package;
  }
  std::filesystem::remove(package, error);
  return archive;
}

namespace {

constexpr size_t kViewerMarkSize = 100;

[[noreturn]] void FailOutput(const std::string& what, const std::filesystem::path& file, int error) {
  throw EOutputError(what + " " + file.string() + ": " + std::strerror(error));
}

// A rename where possible; across file systems a copy that is complete before the package goes.
void MoveFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (!error) return;
  // Only a move between file systems is worth a copy; other errors are reported with the package
  // still under its old name.
  if (error != std::errc::cross_device_link) FailOutput("Umbenennen nicht möglich:", from, error.value());
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    // Removes a partial copy so that it cannot pass for a finished file.
    std::filesystem::remove(to, error);
    FailOutput("Kopieren nicht möglich:", to, error.value());
  }
  std::filesystem::remove(from, error);
}

}  // namespace

// Renames the package to ".qlvp" and overwrites its first 100 bytes in place with "|"; the bytes
// after them stay as they were.
std::filesystem::path ConvertToViewerForm(const std::filesystem::path& package) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(package, error)) FailOutput("Paket nicht gefunden:", package, ENOENT);
  std::filesystem::path viewerForm = package;
  viewerForm.replace_extension(".qlvp");
  std::filesystem::remove(viewerForm, error);
  MoveFile(package, viewerForm);
  const int fd = ::open(viewerForm.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) FailOutput("Öffnen nicht möglich:", viewerForm, errno);
  const std::string mark(kViewerMarkSize, '|');
  const bool written = ::pwrite(fd, mark.data(), mark.size(), 0) == static_cast<ssize_t>(mark.size()) &&
                       ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  // Saved at once because close may change errno; the message below then names the failed write,
  // or the close if the write had succeeded.
  const int writeError = errno;
  if (::close(fd) != 0 || !written) FailOutput("Schreiben nicht möglich:", viewerForm, written ? errno : writeError);
  return viewerForm;
}

}  // namespace pakton
