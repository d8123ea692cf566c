/*
 * Reads, writes and replaces whole files through POSIX calls and turns a failed call into an
 * EFileError with the path and the errno text. Both writers push their bytes through one loop; the
 * replacing writer fills a temporary file first and renames it last, so a failure before the
 * rename leaves path as it was. The folder and link functions look at the name itself, without
 * following a link.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/FileDescriptor.h"

namespace pakton {

namespace {

// The reason comes from errno, so this must run before another call can change it.
[[noreturn]] void Fail(const char* what, const std::filesystem::path& path) {
  throw EFileError(std::string(what) + " " + path.string() + ": " + std::strerror(errno));
}

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
  while (!bytes.empty()) {
    // write may take fewer bytes than asked, so each pass drops what was taken and offers the
    // rest.
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) Fail("Cannot write", path);
    bytes.remove_prefix(static_cast<size_t>(put));
  }
}

// The umask without changing it, which other threads could see: Linux shows it in the status.
// Read without iostreams, which would put the C++ locale code into the stub.
mode_t ProcessUmask() {
  std::string status;
  try {
    status = ReadWholeFile("/proc/self/status");
  } catch (const EFileError&) {
    return 022;
  }
  // The newline in the pattern ties the match to the start of a line. The 7 skips the pattern
  // itself, and base 8 turns "0022" into 022.
  const size_t at = status.find("\nUmask:");
  if (at == std::string::npos) return 022;
  return static_cast<mode_t>(std::strtoul(status.c_str() + at + 7, nullptr, 8));
}

}  // namespace

std::string ReadWholeFile(const std::filesystem::path& path) {
  TFileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
  if (!fd.IsOpen() || ::fstat(fd.Get(), &status) != 0) Fail("Cannot open", path);
  std::string bytes;
  // The size is only a hint for reserve: files under /proc report 0 yet have contents, so the loop
  // goes on until read returns 0.
  bytes.reserve(static_cast<size_t>(std::max<off_t>(status.st_size, 0)));
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail("Cannot read", path);
    if (got == 0) return bytes;
    bytes.append(chunk, static_cast<size_t>(got));
  }
}

void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  TFileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.IsOpen()) Fail("Cannot create", path);
  WriteAll(fd.Get(), bytes, path);
  // Closed by hand because some write errors show up only at close.
  if (::close(fd.Release()) != 0) Fail("Cannot write", path);
}

void ReplaceWholeFile(const std::filesystem::path& path, std::string_view bytes, mode_t newMode) {
  // A link is replaced, not written through, so its target's mode is not the new file's.
  struct stat old {};
  const bool keepMode = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  // The mask drops the file type and keeps the permission and set-id bits: 0100755 becomes 0755.
  const mode_t mode = keepMode ? old.st_mode & 07777 : newMode;
  std::string temporary = path.string() + ".XXXXXX";
  TFileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd.IsOpen()) Fail("Cannot create", path);
  try {
    WriteAll(fd.Get(), bytes, path);
    // mkostemp creates the file with mode 0600, hence fchmod. The contents are synced before the
    // rename, so that after a crash path does not name a file whose data never reached the disk.
    if (::fchmod(fd.Get(), mode) != 0 || ::fsync(fd.Get()) != 0) Fail("Cannot write", path);
    if (::close(fd.Release()) != 0) Fail("Cannot write", path);
    if (::rename(temporary.c_str(), path.c_str()) != 0) Fail("Cannot replace", path);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
}


void GiveNewFileMode(int descriptor, const std::filesystem::path& file) {
  // Read once: no program of ours changes its umask, and extraction asks for every file.
  static const mode_t umask = ProcessUmask();
  // fchmod ignores the umask, so it is taken off here: 022 leaves 0644, 077 leaves 0600.
  if (::fchmod(descriptor, 0644 & ~umask) != 0) Fail("Cannot set the mode of", file);
}

void GiveProgramMode(int descriptor, const std::filesystem::path& file) {
  if (::fchmod(descriptor, 0755) != 0) Fail("Cannot make executable:", file);
}

void ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) Fail("Cannot replace", to);
}

void MakeFolderNoFollow(const std::filesystem::path& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode)) {
      // lstat succeeded and left no reason in errno, so one is set for Fail to print.
      errno = ELOOP;
      Fail("Refusing to pass through the symbolic link", folder);
    }
    if (!S_ISDIR(info.st_mode)) {
      errno = ENOTDIR;
      Fail("Cannot create the folder", folder);
    }
  } else if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
    Fail("Cannot create the folder", folder);
  }
}

void RemoveSymbolicLink(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && ::unlink(path.c_str()) != 0)
    Fail("Cannot replace the symbolic link", path);
}

bool UsesWindowsFileNames() { return false; }

}  // namespace pakton
