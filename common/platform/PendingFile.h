#pragma once
// A new file that gets its name only once it is whole: until Place() nothing is seen under
// the target's name, a file already there is replaced in one step, and a pending file that
// is dropped leaves nothing behind.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>

namespace pakton {

class TPendingFile {
public:
  // Creates the file in target's folder with the mode a new file gets (0644 less the umask).
  explicit TPendingFile(std::filesystem::path target);
  // A file without a name made in folder (an existing one on target's file system) before
  // target's own folder need exist, so it can be written ahead; none where the system has no
  // such files or folder cannot hold one.
  static std::optional<TPendingFile> UnnamedIn(const std::filesystem::path& folder, std::filesystem::path target);
  ~TPendingFile();
  TPendingFile(TPendingFile&&) noexcept;
  TPendingFile& operator=(TPendingFile&&) noexcept;
  TPendingFile(const TPendingFile&) = delete;
  TPendingFile& operator=(const TPendingFile&) = delete;

  void Write(const void* buffer, size_t count);
  // Closes the file and puts it at the target, over a file or link that is there.
  void Place();

private:
  struct TState;
  explicit TPendingFile(std::unique_ptr<TState> state);
  std::unique_ptr<TState> F;
};

}  // namespace pakton
