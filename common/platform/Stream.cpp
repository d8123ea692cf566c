#include "platform/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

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

// True for a regular file, which from then on reads blocking as any other.
bool SettleRegularFile(int fd) {
  struct stat info{};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Little-endian regardless of the host, as every format of the system stores integers.
template <class TInt>
TInt FromLittleEndian(const uint8_t* bytes) {
  std::make_unsigned_t<TInt> value = 0;
  for (size_t i = sizeof(TInt); i-- > 0;) value = (value << 8) | bytes[i];
  return static_cast<TInt>(value);
}

template <class TInt>
void ToLittleEndian(TInt value, uint8_t* bytes) {
  auto bits = static_cast<std::make_unsigned_t<TInt>>(value);
  for (size_t i = 0; i < sizeof(TInt); ++i, bits >>= 8) bytes[i] = static_cast<uint8_t>(bits);
}

}  // namespace

// --- TStream ---------------------------------------------------------------

int64_t TStream::Size() {
  const int64_t position = Position();
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  SetPosition(position);
  return size;
}

void TStream::ReadBuffer(void* buffer, size_t count) {
  auto* target = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    const size_t n = Read(target, count);
    if (n == 0) throw EStreamError("Stream read error");
    target += n;
    count -= n;
  }
}

void TStream::WriteBuffer(const void* buffer, size_t count) {
  const auto* source = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    const size_t n = Write(source, count);
    if (n == 0) throw EStreamError("Stream write error");
    source += n;
    count -= n;
  }
}

int32_t TStream::ReadInt32() {
  uint8_t bytes[4];
  ReadBuffer(bytes, sizeof bytes);
  return FromLittleEndian<int32_t>(bytes);
}

int64_t TStream::ReadInt64() {
  uint8_t bytes[8];
  ReadBuffer(bytes, sizeof bytes);
  return FromLittleEndian<int64_t>(bytes);
}

void TStream::WriteInt32(int32_t value) {
  uint8_t bytes[4];
  ToLittleEndian(value, bytes);
  WriteBuffer(bytes, sizeof bytes);
}

void TStream::WriteInt64(int64_t value) {
  uint8_t bytes[8];
  ToLittleEndian(value, bytes);
  WriteBuffer(bytes, sizeof bytes);
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  constexpr size_t kBlock = 1 << 20;
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(count, kBlock)));
  for (int64_t left = count; left > 0;) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(left, kBlock));
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= static_cast<int64_t>(n);
  }
  return count;
}

// --- TFileStream -----------------------------------------------------------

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

TFileStream::~TFileStream() {
  if (FFd >= 0) ::close(FFd);
}

void TFileStream::Close() {
  if (FFd < 0) return;
  if (::close(std::exchange(FFd, -1)) != 0) FailSystem("Cannot write", FFileName);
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
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) FailSystem("Cannot write", FFileName);
  }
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

// --- TMemoryStream ---------------------------------------------------------

size_t TMemoryStream::Read(void* buffer, size_t count) {
  if (FPosition >= FData.size()) return 0;
  const size_t n = std::min(count, FData.size() - FPosition);
  std::memcpy(buffer, FData.data() + FPosition, n);
  FPosition += n;
  return n;
}

size_t TMemoryStream::Write(const void* buffer, size_t count) {
  if (count == 0) return 0;
  if (FPosition + count > FData.size()) FData.resize(FPosition + count);
  std::memcpy(FData.data() + FPosition, buffer, count);
  FPosition += count;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == TSeekOrigin::soBeginning ? 0
                       : origin == TSeekOrigin::soCurrent ? static_cast<int64_t>(FPosition)
                                                          : Size();
  if (base + offset < 0) throw EStreamError("Invalid stream position");
  FPosition = static_cast<size_t>(base + offset);
  return base + offset;
}

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError("Invalid stream size");
  FData.resize(static_cast<size_t>(size));
  FPosition = std::min(FPosition, FData.size());
}

void TMemoryStream::Wipe() {
  SecureWipe(FData);
  FData.clear();
  FData.shrink_to_fit();
  FPosition = 0;
}

}  // namespace pakton
