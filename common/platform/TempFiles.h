#pragma once
// Private temporary files and folders: unique names with the system's prefixes, mode 0600
// (folders 0700), removed when their owner goes out of scope, also on error.

#include <filesystem>
#include <string>

namespace pakton {

// $TMPDIR when set, otherwise /tmp.
std::filesystem::path TempFolder();

class TTempFile {
public:
  // Creates an empty file named PREFIX + six random characters in folder.
  explicit TTempFile(const std::string& prefix, const std::filesystem::path& folder = TempFolder());
  ~TTempFile();
  TTempFile(TTempFile&& other) noexcept;
  TTempFile& operator=(TTempFile&& other) noexcept;
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  // Removes the file now; the destructor then does nothing.
  void Remove();
  // The file was moved away under another name: nothing is left to remove.
  void Release() { FPath.clear(); }

private:
  std::filesystem::path FPath;
};

// A new folder PREFIX + six random characters, mode 0700, that the caller owns and removes.
std::filesystem::path MakePrivateFolder(const std::string& prefix,
                                        const std::filesystem::path& parent = TempFolder());

}  // namespace pakton
