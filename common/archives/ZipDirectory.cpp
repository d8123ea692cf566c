/*
 * Walks the central directory of a ZIP archive and hands each decoded entry name to a callback.
 * Input comes through a read function that takes an offset, so the parser knows nothing of files;
 * the file variant supplies one built on pread. The end record is located first, its size field
 * then gives the start of the directory, and the headers are read one after another up to that
 * record. Malformed input or a callback returning false just ends the walk, and names already
 * delivered stand.
 */
#include "archives/ZipDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/Codepage.h"
#include "platform/Endian.h"
#include "platform/Unicode.h"

namespace pakton {

namespace {

constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kHeaderSignature = 0x02014B50;
constexpr size_t kEndSize = 22;
constexpr size_t kMaxCommentSize = 65535;
constexpr size_t kHeaderSize = 46;
constexpr uint16_t kFlagUtf8 = 1 << 11;

bool ReadExactly(const TZipReadAt& readAt, uint64_t offset, void* buffer, size_t count) {
  return readAt(offset, buffer, count) == count;
}

// Offset of the end-of-central-directory record: the last 22 bytes, or else the last
// signature in the stretch a comment can cover.
bool FindEndRecord(uint64_t size, const TZipReadAt& readAt, uint64_t& endPos,
                   unsigned char (&record)[kEndSize]) {
  if (size < kEndSize) return false;
  if (!ReadExactly(readAt, size - kEndSize, record, kEndSize)) return false;
  if (endian::LoadLE32(record) == kEndSignature) {
    endPos = size - kEndSize;
    return true;
  }
  // Covers the record plus the longest comment, 22 + 65535 = 65557 bytes, or the whole archive
  // when that is shorter.
  const uint64_t tailSize = std::min<uint64_t>(size, kEndSize + kMaxCommentSize);
  std::vector<unsigned char> tail(tailSize);
  if (!ReadExactly(readAt, size - tailSize, tail.data(), tail.size())) return false;
  // The decrement happens in the test, so the first position looked at is tail.size() - 22, the
  // last one where a whole record fits; a 22-byte tail is checked at 0 only.
  for (size_t pos = tail.size() - kEndSize + 1; pos-- > 0;) {
    if (endian::LoadLE32(&tail[pos]) == kEndSignature) {
      std::memcpy(record, &tail[pos], kEndSize);
      endPos = size - tailSize + pos;
      return true;
    }
  }
  return false;
}

// The high byte is the host, the low byte the version: 0x0B32 is host 11 with version 50 and gives
// true, 0x0B14 is version 20 on the same host and gives false.
bool UsesOemCodepage(uint16_t versionMadeBy) {
  const unsigned host = versionMadeBy >> 8;
  const unsigned version = versionMadeBy & 0xFF;
  constexpr unsigned kMsDos = 0, kHpfs = 6, kNtfs = 11;
  return host == kMsDos || host == kHpfs || (host == kNtfs && version == 50);
}

class TFileDescriptor {
public:
  explicit TFileDescriptor(int fd) : FFd(fd) {}
  ~TFileDescriptor() {
    if (FFd >= 0) close(FFd);
  }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  int Get() const { return FFd; }

private:
  int FFd;
};

}  // namespace

std::string DecodeZipName(std::string_view raw, uint16_t versionMadeBy, uint16_t flags) {
  std::string name;
  if ((flags & kFlagUtf8) && IsValidUtf8(raw)) {
    name = raw;
  } else {
    const TCodepage codepage =
        UsesOemCodepage(versionMadeBy) ? TCodepage::cpOem850 : TCodepage::cpAnsi1252;
    name.reserve(raw.size());
    for (char byte : raw) {
      const auto value = static_cast<unsigned char>(byte);
      AppendUtf8(name, DecodeCodepageByte(codepage, value).value_or(value));
    }
  }
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

void ListZipEntryNames(uint64_t size, const TZipReadAt& readAt, const TZipNameHandler& onName) {
  unsigned char end[kEndSize];
  uint64_t endPos = 0;
  if (!FindEndRecord(size, readAt, endPos, end)) return;
  const uint16_t disk = endian::LoadLE16(end + 4);
  const uint16_t directoryDisk = endian::LoadLE16(end + 6);
  const uint32_t directorySize = endian::LoadLE32(end + 12);
  // A directory larger than the space before the record would make the unsigned subtraction below
  // wrap around.
  if (disk != 0 || directoryDisk != 0 || directorySize > endPos) return;

  std::string rawName;
  // The start is counted back from the end record: with the record at 1000 and a directory of 150
  // bytes, the first header is at 850.
  for (uint64_t pos = endPos - directorySize; pos + kHeaderSize <= endPos;) {
    unsigned char header[kHeaderSize];
    if (!ReadExactly(readAt, pos, header, kHeaderSize)) return;
    if (endian::LoadLE32(header) != kHeaderSignature) return;
    const uint16_t nameLength = endian::LoadLE16(header + 28);
    const uint16_t extraLength = endian::LoadLE16(header + 30);
    const uint16_t commentLength = endian::LoadLE16(header + 32);
    // Only the name has to fit before the end record; extra field and comment are skipped unread,
    // and if they lead past the end the loop condition stops the walk.
    if (pos + kHeaderSize + nameLength > endPos) return;
    rawName.resize(nameLength);
    if (!ReadExactly(readAt, pos + kHeaderSize, rawName.data(), nameLength)) return;
    if (!onName(DecodeZipName(rawName, endian::LoadLE16(header + 4), endian::LoadLE16(header + 8)))) return;
    pos += kHeaderSize + nameLength + extraLength + commentLength;
  }
}

void ListZipFileEntryNames(const std::string& path, const TZipNameHandler& onName) {
  // O_NONBLOCK: a file swapped for a FIFO since it was listed must not hang the open.
  const TFileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  // The type is checked on the open descriptor, so it holds for the very file that is read
  // afterwards.
  if (file.Get() < 0 || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  const int fd = file.Get();
  ListZipEntryNames(static_cast<uint64_t>(info.st_size),
                    [fd](uint64_t offset, void* buffer, size_t count) {
                      size_t done = 0;
                      while (done < count) {
                        const ssize_t n = pread(fd, static_cast<char*>(buffer) + done,
                                                count - done, static_cast<off_t>(offset + done));
                        if (n < 0 && errno == EINTR) continue;
                        // End of file or an error leaves a short count, which ReadExactly turns
                        // into a failure.
                        if (n <= 0) break;
                        done += static_cast<size_t>(n);
                      }
                      return done;
                    },
                    onName);
}

}  // namespace pakton
