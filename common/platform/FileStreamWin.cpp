/*
 * Implements the file stream on C runtime descriptors, with FFd at -1 when none is held. The
 * constructor opens and checks the file, reads and writes may move less than asked, and Close
 * reports a failure that the destructor would swallow. Runtime errors become EStreamError with the
 * path and the text for errno.
 */
#include "platform/Stream.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/PathText.h"

// File streams over the C runtime's descriptors, opened by their UTF-16 names.

namespace pakton {

namespace {

[[noreturn]] void FailSystem(const std::string& what, const std::filesystem::path& path) {
  throw EStreamError(what + " " + PathToUtf8(path) + ": " + std::strerror(errno));
}

// The three creating modes are the same here: each empties an existing file.
int OpenFlags(TFileMode mode) {
  switch (mode) {
    case TFileMode::fmOpenRead:
    case TFileMode::fmOpenRegular:
      return _O_RDONLY;
    case TFileMode::fmOpenReadWrite:
      return _O_RDWR;
    case TFileMode::fmCreate:
    case TFileMode::fmCreatePrivate:
    case TFileMode::fmReplace:
      return _O_RDWR | _O_CREAT | _O_TRUNC;
  }
  return _O_RDONLY;
}

// Opening can also succeed on a device such as NUL, so the type is asked of the open descriptor.
bool IsRegularFile(int fd) {
  struct _stati64 info{};
  return ::_fstati64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
}

}  // namespace

// Write-back is left to the system's lazy writer here.
struct TFileStream::TWriteBack {};

TFileStream::TFileStream(const std::filesystem::path& path, TFileMode mode) : FFileName(path) {
  const int flags = OpenFlags(mode);
  // Others may read the file meanwhile, as the package file is read by every copy of the stub.
  const int share = (flags & (_O_RDWR | _O_WRONLY)) != 0 ? _SH_DENYWR : _SH_DENYNO;
  // Binary mode stops the runtime from translating line ends and from taking Ctrl-Z as the end of
  // the file. _O_NOINHERIT keeps the descriptor out of child processes.
  if (::_wsopen_s(&FFd, path.c_str(), flags | _O_BINARY | _O_NOINHERIT, share, _S_IREAD | _S_IWRITE) != 0)
    FFd = -1;
  if (FFd < 0) FailSystem((flags & _O_CREAT) != 0 ? "Cannot create" : "Cannot open", path);
  // The descriptor is closed by hand because the destructor does not run when the constructor
  // throws.
  if (mode == TFileMode::fmOpenRegular && !IsRegularFile(FFd)) {
    ::_close(FFd);
    throw EStreamError("Cannot open " + PathToUtf8(path) + ": not a regular file");
  }
}

TFileStream::~TFileStream() {
  if (FFd >= 0) ::_close(FFd);
}

void TFileStream::Close() {
  if (FFd < 0) return;
  // FFd is reset before the result is examined, so neither a second Close nor the destructor
  // closes it again, even after a failure.
  if (::_close(std::exchange(FFd, -1)) != 0) FailSystem("Cannot write", FFileName);
}

// The runtime moves at most INT_MAX bytes per call.
size_t TFileStream::Read(void* buffer, size_t count) {
  // A larger request is cut to 1 GiB: asking for 3 GiB returns at most 1, and the caller goes on
  // from the returned count.
  const int n = ::_read(FFd, buffer, static_cast<unsigned>(std::min<size_t>(count, 1u << 30)));
  if (n < 0) FailSystem("Cannot read", FFileName);
  return static_cast<size_t>(n);
}

// Nothing is started early, so Sync has all the flushing to do.
void TFileStream::StartWriteBack(size_t) {}

void TFileStream::Sync() {
  if (::_commit(FFd) != 0) FailSystem("Cannot write", FFileName);
}

size_t TFileStream::Write(const void* buffer, size_t count) {
  // The same limit applies here, so the caller must write the remainder itself.
  const int n = ::_write(FFd, buffer, static_cast<unsigned>(std::min<size_t>(count, 1u << 30)));
  if (n < 0) FailSystem("Cannot write", FFileName);
  return static_cast<size_t>(n);
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                     : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                        : SEEK_END;
  const int64_t position = ::_lseeki64(FFd, offset, whence);
  if (position < 0) FailSystem("Cannot seek in", FFileName);
  return position;
}

int64_t TFileStream::Size() {
  struct _stati64 info{};
  if (::_fstati64(FFd, &info) != 0) FailSystem("Cannot examine", FFileName);
  return info.st_size;
}

void TFileStream::SetSize(int64_t size) {
  if (::_chsize_s(FFd, size) != 0) FailSystem("Cannot resize", FFileName);
  // Changing the size leaves the position alone, so it is pulled back to the new end: at 100 in a
  // file cut to 40, it becomes 40.
  if (Position() > size) SetPosition(size);
}

}  // namespace pakton
