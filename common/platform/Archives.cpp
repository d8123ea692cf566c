/*
 * Packs one file into a new ZIP or cabinet archive, and tests whether a ZIP can be read back in
 * full. The ZIP side streams the file through a writer object, whose Close must be called for a
 * failed finish to be noticed; the cabinet side describes the content to libgcab first and then
 * has it written to a GIO stream. Errors the archive libraries report while writing become
 * EArchiveError with the archive's path, whereas the test just answers false.
 */
#include "platform/Archives.h"

#include <gio/gio.h>
#include <libgcab.h>
#include <sys/stat.h>
#include <unzip.h>
#include <zip.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/Codepage.h"
#include "platform/Stream.h"

namespace pakton {

namespace {

// One MiB per step keeps memory use independent of the file size and fits the unsigned length
// minizip takes.
constexpr size_t kChunk = 1 << 20;
constexpr unsigned long kUtf8NameFlag = 1u << 11;  // general purpose bit 11

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& archive) {
  throw EArchiveError(what + ": " + archive.string());
}

// The stamp is local time, since the ZIP date field has no time zone. If stat fails, the current
// time stands in for the file's own.
zip_fileinfo FileInfo(const std::filesystem::path& file) {
  zip_fileinfo info{};
  struct stat status {};
  std::time_t modified = std::time(nullptr);
  if (::stat(file.c_str(), &status) == 0) modified = status.st_mtime;
  std::tm local{};
  ::localtime_r(&modified, &local);
  info.tmz_date.tm_sec = static_cast<unsigned>(local.tm_sec);
  info.tmz_date.tm_min = static_cast<unsigned>(local.tm_min);
  info.tmz_date.tm_hour = static_cast<unsigned>(local.tm_hour);
  info.tmz_date.tm_mday = static_cast<unsigned>(local.tm_mday);
  // Both structures count months from 0, so only the year needs converting: tm_year 124 becomes
  // 2024.
  info.tmz_date.tm_mon = static_cast<unsigned>(local.tm_mon);
  info.tmz_date.tm_year = static_cast<unsigned>(local.tm_year + 1900);
  return info;
}

// Owns the minizip handle. FZip is null once Close has run, which tells the destructor that
// nothing is left to close.
class TZipWriter {
public:
  explicit TZipWriter(const std::filesystem::path& archive)
      : FArchive(archive), FZip(zipOpen64(archive.c_str(), APPEND_STATUS_CREATE)) {
    if (!FZip) Fail("Cannot create the archive", archive);
  }
  // Finds an open handle only when Close was not reached, as after an exception in Add. The result
  // is dropped because a destructor must not throw.
  ~TZipWriter() {
    if (FZip) zipClose(FZip, nullptr);
  }
  TZipWriter(const TZipWriter&) = delete;
  TZipWriter& operator=(const TZipWriter&) = delete;

  // Stores the file under its bare name, without directories.
  void Add(const std::filesystem::path& file) {
    TFileStream source(file, TFileMode::fmOpenRead);
    const std::string utf8Name = file.filename().string();
    // Code page 850 is preferred for the name; UTF-8 with its flag bit is used only if a character
    // does not fit. An "ä" is stored as byte 0x84, while a "€" is missing from the page and makes
    // the whole name UTF-8.
    const bool fitsOem = CanEncode(TCodepage::cpOem850, utf8Name);
    const std::string storedName = fitsOem ? Utf8ToOem(utf8Name) : utf8Name;
    const zip_fileinfo info = FileInfo(file);
    // This must be settled before the data is written. 0xFFFFFFFF itself already needs ZIP64,
    // because the 32-bit size field uses that value as the marker for it.
    const int zip64 = source.Size() >= 0xFFFFFFFFll ? 1 : 0;
    // The negative window size asks for raw deflate data without a zlib header, which is the form
    // ZIP entries hold.
    if (zipOpenNewFileInZip4_64(FZip, storedName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                fitsOem ? 0 : kUtf8NameFlag, zip64) != ZIP_OK)
      Fail("Cannot add to the archive", FArchive);
    std::vector<char> buffer(kChunk);
    // A read of 0 bytes means the end, so an empty file yields an entry without content.
    for (size_t got; (got = source.Read(buffer.data(), buffer.size())) > 0;)
      if (zipWriteInFileInZip(FZip, buffer.data(), static_cast<unsigned>(got)) != ZIP_OK)
        Fail("Cannot write the archive", FArchive);
    if (zipCloseFileInZip(FZip) != ZIP_OK) Fail("Cannot write the archive", FArchive);
  }

  void Close() {
    // zipClose writes the central directory and releases the handle even when it fails. FZip is
    // therefore cleared before Fail can throw; otherwise the destructor would close it a second
    // time.
    const int result = zipClose(FZip, nullptr);
    FZip = nullptr;
    if (result != ZIP_OK) Fail("Cannot finish the archive", FArchive);
  }

private:
  std::filesystem::path FArchive;
  zipFile FZip;
};

// Unpacks the current entry only to test it, so each chunk overwrites the one before. The loop
// ends with 0 at the end of the data or a negative error code, which is why got is checked as well
// as the close.
bool EntryReadsBack(unzFile zip, std::vector<char>& buffer) {
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  int got;
  while ((got = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
  }
  // Closing compares the checksum of everything read with the stored one.
  return unzCloseCurrentFile(zip) == UNZ_OK && got == 0;
}

// Drops the one reference the owner holds, so GObjects are released on every way out, including
// exceptions.
template <class T>
struct TGObjectDeleter {
  void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using TGObjectPtr = std::unique_ptr<T, TGObjectDeleter<T>>;

// Takes over the error. The message is copied before the error is freed, and freed before Fail
// throws.
[[noreturn]] void FailWith(GError* error, const std::filesystem::path& archive) {
  const std::string reason = error ? error->message : "unknown error";
  g_clear_error(&error);
  Fail("Cannot write the cabinet (" + reason + ")", archive);
}

}  // namespace

void WriteZipArchive(const std::filesystem::path& archive, const std::filesystem::path& file) {
  std::error_code ignored;
  // A failure here is ignored because opening the archive right after reports what matters.
  std::filesystem::remove(archive, ignored);
  TZipWriter writer(archive);
  writer.Add(file);
  writer.Close();
}

// An archive without entries counts as invalid, since there is no first file to go to.
bool IsValidZipArchive(const std::filesystem::path& archive) {
  const unzFile zip = unzOpen64(archive.c_str());
  if (!zip) return false;
  std::vector<char> buffer(kChunk);
  bool valid = true;
  int step = unzGoToFirstFile(zip);
  if (step != UNZ_OK) valid = false;
  for (; valid && step == UNZ_OK; step = unzGoToNextFile(zip)) valid = EntryReadsBack(zip, buffer);
  // The walk must stop at the end of the list; another code means the directory itself could not
  // be followed.
  if (step != UNZ_END_OF_LIST_OF_FILE) valid = false;
  unzClose(zip);
  return valid;
}

void WriteCabArchive(const std::filesystem::path& archive, const std::filesystem::path& file) {
  GError* error = nullptr;
  TGObjectPtr<GCabCabinet> cabinet(gcab_cabinet_new());
  TGObjectPtr<GCabFolder> folder(gcab_folder_new(GCAB_COMPRESSION_MSZIP));
  TGObjectPtr<GFile> source(g_file_new_for_path(file.c_str()));
  TGObjectPtr<GCabFile> entry(gcab_file_new_with_file(file.filename().c_str(), source.get()));
  if (!gcab_folder_add_file(folder.get(), entry.get(), FALSE, nullptr, &error))
    FailWith(error, archive);
  if (!gcab_cabinet_add_folder(cabinet.get(), folder.get(), &error)) FailWith(error, archive);
  TGObjectPtr<GFile> target(g_file_new_for_path(archive.c_str()));
  // GIO may put the new content in place only when the stream is closed, so the result of the
  // close counts as much as that of the write.
  TGObjectPtr<GFileOutputStream> out(
      g_file_replace(target.get(), nullptr, FALSE, G_FILE_CREATE_NONE, nullptr, &error));
  if (!out) FailWith(error, archive);
  const bool written = gcab_cabinet_write_simple(cabinet.get(), G_OUTPUT_STREAM(out.get()),
                                                 nullptr, nullptr, nullptr, &error);
  // A failed write has already filled error, and GLib does not allow setting it twice, so the
  // close then gets no place to report to.
  const bool closed = g_output_stream_close(G_OUTPUT_STREAM(out.get()), nullptr, written ? &error : nullptr);
  // The unfinished cabinet is removed first, because FailWith does not return.
  if (!written || !closed) {
    std::error_code ignored;
    std::filesystem::remove(archive, ignored);
    FailWith(error, archive);
  }
}

}  // namespace pakton
