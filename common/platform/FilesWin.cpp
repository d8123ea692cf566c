/*
 * Does the whole-file work with Win32 calls and reports failures as EFileError with the path and
 * an error number. A small owner class closes handles on every way out, and one chunked loop does
 * the writing for both writers. The replacing writer must flush and close its temporary file
 * before it moves it over the target, since the handle is opened without sharing.
 */
#include "platform/Files.h"

#include <windows.h>
// windows.h names its own ReplaceFile by a macro; ours is meant here.
#undef ReplaceFile

#include <algorithm>
#include <string>

#include "platform/PathText.h"

namespace pakton {

namespace {

[[noreturn]] void Fail(const char* what, const std::filesystem::path& path) {
  throw EFileError(std::string(what) + " " + PathToUtf8(path) + ": error " + std::to_string(::GetLastError()));
}

class THandle {
public:
  explicit THandle(HANDLE handle) : FHandle(handle) {}
  ~THandle() { Close(); }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  bool IsOpen() const { return FHandle != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return FHandle; }
  // A second Close does nothing and returns true. The handle is reset even when CloseHandle fails,
  // so the destructor does not try again.
  bool Close() {
    const bool closed = !IsOpen() || ::CloseHandle(FHandle);
    FHandle = INVALID_HANDLE_VALUE;
    return closed;
  }

private:
  HANDLE FHandle;
};

HANDLE CreateForWriting(const std::filesystem::path& path) {
  return ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void WriteAll(HANDLE file, std::string_view bytes, const std::filesystem::path& path) {
  while (!bytes.empty()) {
    DWORD put = 0;
    // WriteFile takes a 32-bit length, so a pass offers at most 1 GiB: 2.5 GiB goes out as 1, 1
    // and 0.5 when each call takes all it is given. A pass that wrote nothing would repeat
    // forever, so it counts as a failure.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    if (!::WriteFile(file, bytes.data(), chunk, &put, nullptr) || put == 0) Fail("Cannot write", path);
    bytes.remove_prefix(put);
  }
}

}  // namespace

std::string ReadWholeFile(const std::filesystem::path& path) {
  THandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file.IsOpen() || !::GetFileSizeEx(file.Get(), &size)) Fail("Cannot open", path);
  std::string bytes;
  bytes.reserve(static_cast<size_t>(std::max<LONGLONG>(size.QuadPart, 0)));
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr)) Fail("Cannot read", path);
    if (got == 0) return bytes;
    bytes.append(chunk, got);
  }
}

void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  THandle file(CreateForWriting(path));
  if (!file.IsOpen()) Fail("Cannot create", path);
  WriteAll(file.Get(), bytes, path);
  if (!file.Close()) Fail("Cannot write", path);
}

// Windows has no file modes to keep; the replacement is atomic all the same.
void ReplaceWholeFile(const std::filesystem::path& path, std::string_view bytes, mode_t) {
  std::filesystem::path temporary = path;
  // This adds to the name without a separator, so settings.ini gives settings.ini.new in the same
  // folder.
  temporary += L".new";
  try {
    // Declared inside the try, so unwinding closes the handle before the catch block runs;
    // DeleteFileW could not remove a file still open without sharing.
    THandle file(CreateForWriting(temporary));
    if (!file.IsOpen()) Fail("Cannot create", path);
    WriteAll(file.Get(), bytes, path);
    if (!::FlushFileBuffers(file.Get()) || !file.Close()) Fail("Cannot write", path);
    if (!::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      Fail("Cannot replace", path);
  } catch (...) {
    ::DeleteFileW(temporary.c_str());
    throw;
  }
}


// Windows files carry no mode bits.
void GiveNewFileMode(int, const std::filesystem::path&) {}
void GiveProgramMode(int, const std::filesystem::path&) {}

void ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Without MOVEFILE_COPY_ALLOWED the move fails across volumes, so both paths must be on one.
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) Fail("Cannot replace", to);
}

// Junctions and symbolic links are both reparse points.
void MakeFolderNoFollow(const std::filesystem::path& folder) {
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
      Fail("Cannot create the folder", folder);
    return;
  }
  // Tested before the directory bit, because a link to a folder carries both.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) Fail("Refusing to pass through the link", folder);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) Fail("Cannot create the folder", folder);
}

void RemoveSymbolicLink(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // A link to a folder is removed as a folder and a link to a file as a file; either way the
  // target stays.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      !((attributes & FILE_ATTRIBUTE_DIRECTORY) ? ::RemoveDirectoryW(path.c_str()) : ::DeleteFileW(path.c_str())))
    Fail("Cannot replace the link", path);
}

bool UsesWindowsFileNames() { return true; }

}  // namespace pakton
