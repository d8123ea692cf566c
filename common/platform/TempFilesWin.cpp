/*
 * Makes temporary files and folders under random names. Both makers draw a name, try to create it
 * and draw again only if it is taken; any other error, or running out of attempts, ends in Fail,
 * which throws with the system's error number.
 */
#include "platform/TempFiles.h"

#include <windows.h>

#include <cstdint>

#include "platform/Errors.h"
#include "platform/PathText.h"
#include "platform/SystemRandom.h"

namespace pakton {

namespace {

// PREFIX and six random letters or digits; a name taken is drawn again.
std::filesystem::path RandomName(const std::filesystem::path& folder, const std::string& prefix) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  uint8_t random[6];
  SystemRandomBytes(random, sizeof random);
  std::string name = prefix;
  // The array's closing zero is left out, which leaves 62 characters: byte 61 gives '9', 62 starts
  // again at 'a' and 255 gives 'h'.
  for (const uint8_t byte : random) name += kLetters[byte % (sizeof kLetters - 1)];
  return folder / PathFromUtf8(name);
}

[[noreturn]] void Fail(const char* what, const std::filesystem::path& folder) {
  throw EPaktonError(std::string(what) + " in " + PathToUtf8(folder) + ": error " +
                     std::to_string(::GetLastError()));
}

constexpr int kAttempts = 100;

}  // namespace

std::filesystem::path TempFolder() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
  // Zero means failure, and a length above MAX_PATH means that the buffer was too small and holds
  // no usable path.
  if (length == 0 || length > MAX_PATH) return std::filesystem::path(L"C:\\Windows\\Temp");
  // The system's path ends in a backslash, which parent_path takes off: "C:\Temp\" becomes
  // "C:\Temp".
  return std::filesystem::path(std::wstring(buffer, length)).parent_path();
}

// Only the user's temporary folder holds these, which other users cannot enter.
TTempFile::TTempFile(const std::string& prefix, const std::filesystem::path& folder) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::filesystem::path name = RandomName(folder, prefix);
    // CREATE_NEW fails when the name exists, so a file that was already there is never opened or
    // emptied.
    const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      ::CloseHandle(file);
      FPath = name;
      return;
    }
    // Another name helps only against a clash; a missing folder, say, would fail every time.
    if (::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  Fail("Cannot create a temporary file", folder);
}

std::filesystem::path MakePrivateFolder(const std::string& prefix, const std::filesystem::path& parent) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::filesystem::path name = RandomName(parent, prefix);
    // Creating and testing are one step: an existing folder makes the call fail, so the caller
    // gets only a new one.
    if (::CreateDirectoryW(name.c_str(), nullptr)) return name;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  Fail("Cannot create a private folder", parent);
}

}  // namespace pakton
