/*
 * Unpacks a ZIP archive in two passes over its directory. The first pass turns each entry into a
 * TEntry with checked path parts, type and declared size, and any refusal throws before the target
 * is touched. The second pass walks the archive again in the same order, opens the folders part by
 * part relative to the target's descriptor, reads each file into memory and puts it in place by
 * rename. Both passes apply the size limits, first to the declared sizes and then to the bytes
 * really unpacked.
 */
#include "archives/ZipExtraction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "archives/ZipDirectory.h"
#include "platform/FileDescriptor.h"

namespace pakton {

namespace {

constexpr unsigned kHostUnix = 3, kHostMac = 19;
constexpr unsigned long kDosFolder = 0x10;
constexpr unsigned long kEncrypted = 1;
constexpr size_t kChunk = 1 << 16;

struct TEntry {
  std::string Name;                // as decoded, for messages
  std::vector<std::string> Parts;  // folders, then the file's own name
  bool Folder = false;
  uint64_t Size = 0;
};

[[noreturn]] void Fail(const std::string& what, const std::string& name) {
  throw EArchiveError(what + ": " + name);
}

bool HasDrive(const std::string& name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// The name's components below the target; decoded names use "\" for every separator.
std::vector<std::string> SafeParts(const std::string& name) {
  if (name.empty() || name.front() == '\\' || HasDrive(name)) Fail("Unsafe entry name", name);
  std::vector<std::string> parts;
  size_t start = 0;
  // With start equal to the size the part is empty, which is how a trailing separator ends; the
  // next start is then size + 1 and stops the loop.
  for (size_t end; start <= name.size(); start = end + 1) {
    end = name.find('\\', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part == "..") Fail("Unsafe entry name", name);
    if (!part.empty() && part != ".") parts.push_back(part);
  }
  if (parts.empty()) Fail("Unsafe entry name", name);
  return parts;
}

// Regular files and folders only: links, devices and the like are refused.
bool IsFolder(const unz_file_info64& info, const std::string& name) {
  const unsigned host = static_cast<unsigned>(info.version >> 8);
  const auto mode = static_cast<mode_t>(info.external_fa >> 16);
  if ((host == kHostUnix || host == kHostMac) && mode != 0) {
    if (S_ISDIR(mode)) return true;
    if (!S_ISREG(mode)) Fail("Entry is no regular file", name);
  }
  return name.back() == '\\' || (info.external_fa & kDosFolder) != 0;
}

// Owns the minizip handle, so it is closed on every exception thrown during checking or
// extraction. The handle also carries the current-entry position that both passes move.
class TUnzip {
public:
  explicit TUnzip(const std::filesystem::path& archive) : FZip(unzOpen64(archive.c_str())) {
    if (!FZip) throw EArchiveError("Cannot open the archive: " + archive.string());
  }
  ~TUnzip() { unzClose(FZip); }
  TUnzip(const TUnzip&) = delete;
  TUnzip& operator=(const TUnzip&) = delete;
  unzFile Get() const { return FZip; }

private:
  unzFile FZip;
};

TEntry CurrentEntry(unzFile zip) {
  unz_file_info64 info{};
  char raw[4096];
  if (unzGetCurrentFileInfo64(zip, &info, raw, sizeof raw, nullptr, 0, nullptr, 0) != UNZ_OK)
    throw EArchiveError("Damaged archive directory");
  TEntry entry;
  // size_filename is the length stored in the archive and can exceed the buffer, so the view is
  // capped at 4095 bytes.
  entry.Name = DecodeZipName(std::string_view(raw, std::min<size_t>(info.size_filename, sizeof raw - 1)),
                             static_cast<uint16_t>(info.version), static_cast<uint16_t>(info.flag));
  // Has to come before IsFolder, which relies on SafeParts having refused empty names.
  entry.Parts = SafeParts(entry.Name);
  entry.Folder = IsFolder(info, entry.Name);
  entry.Size = info.uncompressed_size;
  if ((info.flag & kEncrypted) != 0) Fail("Encrypted entry", entry.Name);
  return entry;
}

// The directory alone: every name, type and declared size is checked before anything is
// written, so a refused archive leaves the target as it was.
std::vector<TEntry> CheckDirectory(unzFile zip, const TZipExtractLimits& limits) {
  std::vector<TEntry> entries;
  uint64_t total = 0;
  int step = unzGoToFirstFile(zip);
  for (; step == UNZ_OK; step = unzGoToNextFile(zip)) {
    // Tested before the entry is read, so exactly MaxEntries entries still pass.
    if (entries.size() >= limits.MaxEntries) throw EArchiveError("Too many entries in the archive");
    TEntry entry = CurrentEntry(zip);
    if (entry.Size > limits.MaxEntrySize) Fail("Entry too large", entry.Name);
    total += entry.Size;
    if (total > limits.MaxTotalSize) throw EArchiveError("Archive too large when unpacked");
    entries.push_back(std::move(entry));
  }
  // The loop also ends on a read error; only the end-of-list code means that the whole directory
  // was seen.
  if (step != UNZ_END_OF_LIST_OF_FILE) throw EArchiveError("Damaged archive directory");
  return entries;
}

// Opens (making it when missing) a folder below parent; a link or file in its place fails.
int OpenFolder(int parent, const std::string& part, const std::string& name) {
  // An existing name is accepted here whatever it is; the openat below, with O_DIRECTORY and
  // O_NOFOLLOW, decides whether it is a real folder.
  if (::mkdirat(parent, part.c_str(), 0755) != 0 && errno != EEXIST) Fail("Cannot make folder", name);
  const int folder = ::openat(parent, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) Fail("Folder is a link or no folder", name);
  return folder;
}

// The entry's bytes, no more than its limit and the archive's remaining allowance; the
// checksum is compared when the entry is closed.
std::string ReadEntry(unzFile zip, const TEntry& entry, uint64_t allowed) {
  if (unzOpenCurrentFile(zip) != UNZ_OK) Fail("Cannot read entry", entry.Name);
  std::string bytes;
  std::vector<char> buffer(kChunk);
  int got;
  while ((got = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
    bytes.append(buffer.data(), static_cast<size_t>(got));
    // Checked after each chunk, so at most one chunk of 64 KiB beyond the allowance is ever held
    // before the entry is refused.
    if (bytes.size() > allowed) {
      unzCloseCurrentFile(zip);
      Fail("Entry larger than allowed", entry.Name);
    }
  }
  // The close stands first in the condition so that it also runs after a failed read; it is what
  // reports a checksum mismatch.
  if (unzCloseCurrentFile(zip) != UNZ_OK || got < 0) Fail("Damaged entry", entry.Name);
  return bytes;
}

void WriteAll(int fd, const std::string& bytes, const std::string& name) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) Fail("Cannot write", name);
    done += static_cast<size_t>(written);
  }
}

// Written under a fresh name in the same folder and renamed over the target, which replaces
// a link there instead of writing through it.
void PlaceFile(int folder, const std::string& part, const std::string& bytes, const std::string& name) {
  struct stat existing {};
  // The link itself is examined, so a link to a folder does not count as a folder and is replaced
  // by the rename.
  if (::fstatat(folder, part.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(existing.st_mode))
    Fail("A folder stands in the entry's place", name);
  std::random_device random;
  std::string temporary;
  TFileDescriptor fd;
  // O_EXCL makes the open fail when the name is taken, and each attempt draws a new random number;
  // after 100 failures the entry is given up.
  for (int attempt = 0; attempt < 100 && !fd.IsOpen(); ++attempt) {
    temporary = "." + part + "." + std::to_string(random()) + ".tmp";
    fd.Reset(::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  }
  if (!fd.IsOpen()) Fail("Cannot create", name);
  try {
    WriteAll(fd.Get(), bytes, name);
    // The file is private to its owner while being filled and gets its final mode just before the
    // close, independent of the umask. Both must succeed before the rename makes it visible.
    if (::fchmod(fd.Get(), 0644) != 0 || !fd.CloseWritten()) Fail("Cannot write", name);
    if (::renameat(folder, temporary.c_str(), folder, part.c_str()) != 0) Fail("Cannot replace", name);
  } catch (...) {
    ::unlinkat(folder, temporary.c_str(), 0);
    throw;
  }
}

// Returns the number of bytes written.
uint64_t ExtractEntry(unzFile zip, int target, const TEntry& entry, uint64_t allowed) {
  TFileDescriptor folder;
  int parent = target;
  // For a file the last part is its own name: "a\b\c.txt" opens two folders, while the folder
  // entry "a\b\" opens both of its parts.
  const size_t folders = entry.Folder ? entry.Parts.size() : entry.Parts.size() - 1;
  for (size_t i = 0; i < folders; ++i) {
    // The argument is evaluated before Reset runs, so the previous folder is still open while the
    // next one is opened below it.
    folder.Reset(OpenFolder(parent, entry.Parts[i], entry.Name));
    parent = folder.Get();
  }
  if (entry.Folder) return 0;
  const std::string bytes = ReadEntry(zip, entry, allowed);
  PlaceFile(parent, entry.Parts.back(), bytes, entry.Name);
  return bytes.size();
}

}  // namespace

void ExtractZipArchive(const std::filesystem::path& archive, const std::filesystem::path& target,
                       const TZipExtractLimits& limits) {
  TUnzip zip(archive);
  const std::vector<TEntry> entries = CheckDirectory(zip.Get(), limits);
  // The target itself may be reached through a link; the folders below it may not.
  TFileDescriptor root(::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.IsOpen()) throw EArchiveError("Cannot open the target folder: " + target.string());
  // The declared sizes may lie: what is read counts against the limits as well.
  uint64_t total = 0;
  int step = unzGoToFirstFile(zip.Get());
  for (const TEntry& entry : entries) {
    if (step != UNZ_OK) throw EArchiveError("Damaged archive directory");
    // The subtraction cannot wrap, since no entry returns more than it was allowed. With the
    // default limits and 250 MiB already written, the next entry may have 6 MiB instead of 16.
    const uint64_t allowed = std::min(limits.MaxEntrySize, limits.MaxTotalSize - total);
    total += ExtractEntry(zip.Get(), root.Get(), entry, allowed);
    step = unzGoToNextFile(zip.Get());
  }
}

}  // namespace pakton
