#include "archives/Archives.h"

#include <sys/stat.h>
#include <unzip.h>
#include <zip.h>

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Stream.h"

namespace pakton {

namespace {

constexpr size_t kChunk = 1 << 20;
constexpr unsigned long kUtf8NameFlag = 1u << 11;  // general purpose bit 11
// Made on a Unix host (3), ZIP 4.5: unzip then restores the Unix mode kept in the external
// attributes, so a package comes out of the archive ready to start.
constexpr unsigned long kMadeByUnix = (3u << 8) | 45;
constexpr unsigned long kRegularFile = 0100000;

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& archive) {
  throw EArchiveError(what + ": " + archive.string());
}

bool IsAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Anything its owner may run (the package) stays a program, everything else a plain file.
unsigned long UnixAttributes(mode_t mode) {
  const unsigned long permissions = (mode & S_IXUSR) ? 0755 : 0644;
  return (kRegularFile | permissions) << 16;
}

zip_fileinfo FileInfo(const std::filesystem::path& file) {
  zip_fileinfo info{};
  struct stat status {};
  std::time_t modified = std::time(nullptr);
  if (::stat(file.c_str(), &status) == 0) modified = status.st_mtime;
  info.external_fa = UnixAttributes(status.st_mode);
  std::tm local{};
  ::localtime_r(&modified, &local);
  info.tmz_date.tm_sec = static_cast<unsigned>(local.tm_sec);
  info.tmz_date.tm_min = static_cast<unsigned>(local.tm_min);
  info.tmz_date.tm_hour = static_cast<unsigned>(local.tm_hour);
  info.tmz_date.tm_mday = static_cast<unsigned>(local.tm_mday);
  info.tmz_date.tm_mon = static_cast<unsigned>(local.tm_mon);
  info.tmz_date.tm_year = static_cast<unsigned>(local.tm_year + 1900);
  return info;
}

class TZipWriter {
public:
  explicit TZipWriter(const std::filesystem::path& archive)
      : FArchive(archive), FZip(zipOpen64(archive.c_str(), APPEND_STATUS_CREATE)) {
    if (!FZip) Fail("Cannot create the archive", archive);
  }
  ~TZipWriter() {
    if (FZip) zipClose(FZip, nullptr);
  }
  TZipWriter(const TZipWriter&) = delete;
  TZipWriter& operator=(const TZipWriter&) = delete;

  void Add(const std::filesystem::path& file) {
    TFileStream source(file, TFileMode::fmOpenRead);
    // Plain ASCII reads alike everywhere; any other name is UTF-8 and says so, which
    // unzip, Windows and Python all honour (a code-page name would depend on the reader).
    const std::string name = file.filename().string();
    const zip_fileinfo info = FileInfo(file);
    const int zip64 = source.Size() >= 0xFFFFFFFFll ? 1 : 0;
    if (zipOpenNewFileInZip4_64(FZip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByUnix,
                                IsAscii(name) ? 0 : kUtf8NameFlag, zip64) != ZIP_OK)
      Fail("Cannot add to the archive", FArchive);
    std::vector<char> buffer(kChunk);
    for (size_t got; (got = source.Read(buffer.data(), buffer.size())) > 0;)
      if (zipWriteInFileInZip(FZip, buffer.data(), static_cast<unsigned>(got)) != ZIP_OK)
        Fail("Cannot write the archive", FArchive);
    if (zipCloseFileInZip(FZip) != ZIP_OK) Fail("Cannot write the archive", FArchive);
  }

  void Close() {
    const int result = zipClose(FZip, nullptr);
    FZip = nullptr;
    if (result != ZIP_OK) Fail("Cannot finish the archive", FArchive);
  }

private:
  std::filesystem::path FArchive;
  zipFile FZip;
};

bool EntryReadsBack(unzFile zip, std::vector<char>& buffer) {
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  int got;
  while ((got = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
  }
  // Closing compares the checksum of everything read with the stored one.
  return unzCloseCurrentFile(zip) == UNZ_OK && got == 0;
}

}  // namespace

void WriteZipArchive(const std::filesystem::path& archive, const std::filesystem::path& file) {
  std::error_code ignored;
  std::filesystem::remove(archive, ignored);
  TZipWriter writer(archive);
  writer.Add(file);
  writer.Close();
}

bool IsValidZipArchive(const std::filesystem::path& archive) {
  const unzFile zip = unzOpen64(archive.c_str());
  if (!zip) return false;
  std::vector<char> buffer(kChunk);
  bool valid = true;
  int step = unzGoToFirstFile(zip);
  if (step != UNZ_OK) valid = false;
  for (; valid && step == UNZ_OK; step = unzGoToNextFile(zip)) valid = EntryReadsBack(zip, buffer);
  if (step != UNZ_END_OF_LIST_OF_FILE) valid = false;
  unzClose(zip);
  return valid;
}

}  // namespace pakton
