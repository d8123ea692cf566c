#include "platform/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <system_error>
#include <utility>

namespace pakton {

namespace {

[[noreturn]] void FailSystem(const std::string& what, const std::filesystem::path& path) {
  throw EStreamError(what + " " + path.string() + ": " + std::strerror(errno));
}

int OpenFlags(TFileMode mode) {
  switch (mode) {
    case TFileMode::fmOpenRead:
      return O_RDONLY;
    case TFileMode::fmOpenRegular:
      return O_RDONLY | O_NOFOLLOW | O_NONBLOCK;
    case TFileMode::fmOpenReadWrite:
      return O_RDWR;
    case TFileMode::fmCreate:
    case TFileMode::fmCreatePrivate:
      return O_RDWR | O_CREAT | O_TRUNC;
    case TFileMode::fmReplace:
      return O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW;
  }
  return O_RDONLY;
}

// True for a regular file, which from then on reads blocking as any other. Of the flags
// F_SETFL changes, the file was opened with O_NONBLOCK alone, so no F_GETFL is needed first.
bool SettleRegularFile(int fd) {
  struct stat info{};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return ::fcntl(fd, F_SETFL, 0) == 0;
}

}  // namespace

// --- TFileStream -----------------------------------------------------------

// An fdatasync on a thread of its own: on a large new file the journal commit alone takes
// tens of milliseconds, which the writer need not wait for.
struct TFileStream::TWriteBack {
  std::future<int> Running;  // the fdatasync's errno, 0 for success
  int Error = 0;             // the first failure, for the next Sync to report

  bool Busy() const {
    return Running.valid() && Running.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
  }
  void Collect() {
    if (!Running.valid()) return;
    const int error = Running.get();
    if (Error == 0) Error = error;
  }
};

TFileStream::TFileStream(const std::filesystem::path& path, TFileMode mode) : FFileName(path) {
  const mode_t permissions = mode == TFileMode::fmCreatePrivate ? 0600 : 0644;
  FFd = ::open(path.c_str(), OpenFlags(mode) | O_CLOEXEC, permissions);
  if (FFd < 0 && errno == ELOOP && mode == TFileMode::fmReplace && ::unlink(path.c_str()) == 0)
    FFd = ::open(path.c_str(), OpenFlags(mode) | O_EXCL | O_CLOEXEC, permissions);
  const bool creating = (OpenFlags(mode) & O_CREAT) != 0;
  if (FFd < 0) FailSystem(creating ? "Cannot create" : "Cannot open", path);
  if (mode == TFileMode::fmOpenRegular && !SettleRegularFile(FFd)) {
    ::close(FFd);
    throw EStreamError("Cannot open " + path.string() + ": not a regular file");
  }
}

// A write-back under way still uses the descriptor.
TFileStream::~TFileStream() {
  if (FWriteBack) FWriteBack->Collect();
  if (FFd >= 0) ::close(FFd);
}

void TFileStream::Close() {
  if (FFd < 0) return;
  if (FWriteBack) FWriteBack->Collect();
  const int lost = FWriteBack ? FWriteBack->Error : 0;
  if (::close(std::exchange(FFd, -1)) != 0) FailSystem("Cannot write", FFileName);
  if (lost != 0) {
    errno = lost;
    FailSystem("Cannot write", FFileName);
  }
}

size_t TFileStream::Read(void* buffer, size_t count) {
  for (;;) {
    const ssize_t n = ::read(FFd, buffer, count);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) FailSystem("Cannot read", FFileName);
  }
}

size_t TFileStream::Write(const void* buffer, size_t count) {
  for (;;) {
    const ssize_t n = ::write(FFd, buffer, count);
    if (n >= 0) {
      if (FWriteBehind > 0) StartWriteBack(static_cast<size_t>(n));
      return static_cast<size_t>(n);
    }
    if (errno != EINTR) FailSystem("Cannot write", FFileName);
  }
}

void TFileStream::StartWriteBack(size_t written) {
  FNotStarted += static_cast<int64_t>(written);
  if (FNotStarted < FWriteBehind) return;
  if (!FWriteBack) FWriteBack = std::make_unique<TWriteBack>();
  if (FWriteBack->Busy()) return;
  FWriteBack->Collect();
  FNotStarted = 0;
  try {
    FWriteBack->Running = std::async(std::launch::async, [fd = FFd] { return ::fdatasync(fd) == 0 ? 0 : errno; });
  } catch (const std::system_error&) {
    // No thread to spare: the closing Sync does it all.
  }
}

void TFileStream::Sync() {
  if (FWriteBack) {
    FWriteBack->Collect();
    if (FWriteBack->Error != 0) {
      errno = FWriteBack->Error;
      FailSystem("Cannot write", FFileName);
    }
  }
  if (::fsync(FFd) != 0) FailSystem("Cannot write", FFileName);
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                     : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                        : SEEK_END;
  const off_t position = ::lseek(FFd, offset, whence);
  if (position < 0) FailSystem("Cannot seek in", FFileName);
  return position;
}

int64_t TFileStream::Size() {
  struct stat info{};
  if (::fstat(FFd, &info) != 0) FailSystem("Cannot examine", FFileName);
  return info.st_size;
}

void TFileStream::SetSize(int64_t size) {
  if (::ftruncate(FFd, size) != 0) FailSystem("Cannot resize", FFileName);
  if (Position() > size) SetPosition(size);
}

}  // namespace pakton
