/*
 * Copies a tree of themes into one flat folder and, where that folder is shared by all users,
 * widens the permissions. Whether it is shared is settled once before the walk. A file that cannot
 * be copied is skipped and not counted.
 */
#include "creation/ShippedThemes.h"

#include <system_error>

#include "platform/Folders.h"

namespace pakton {

namespace {

namespace fs = std::filesystem;

// A folder of the common data folder is shared by all users; a user's own is not.
bool IsCommonFolder(const fs::path& folder) {
  std::error_code error;
  const fs::path common = fs::weakly_canonical(CommonAppDataFolder(), error);
  const fs::path canonical = fs::weakly_canonical(folder, error);
  // Only a direct child of the common folder counts, not one nested deeper.
  return !error && canonical.parent_path() == common;
}

void OpenToEveryone(const fs::path& path, fs::perms perms) {
  std::error_code ignored;  // only the owner may change them; the installation did already
  fs::permissions(path, perms, fs::perm_options::add, ignored);
}

}  // namespace

int CopyShippedThemes(const fs::path& shipped, const fs::path& shared) {
  const bool common = IsCommonFolder(shared);
  const fs::perms everyone = fs::perms::all | fs::perms::sticky_bit;
  const fs::perms readWrite = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
  int copied = 0;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(shipped, fs::directory_options::skip_permission_denied, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    if (!it->is_regular_file(error)) continue;
    // Subfolders are dropped: "a/X.tsd" and "b/X.tsd" both aim at "X.tsd", and the first one
    // visited wins.
    const fs::path target = shared / it->path().filename();
    // symlink_status does not follow links, so even a dangling link keeps its name taken.
    if (fs::exists(fs::symlink_status(target, error))) continue;
    if (!fs::copy_file(it->path(), target, error)) continue;
    if (common) OpenToEveryone(target, readWrite);
    ++copied;
  }
  // The sticky bit keeps users from deleting or renaming each other's files in a folder everyone
  // may write to.
  if (common) OpenToEveryone(shared, everyone);
  return copied;
}

}  // namespace pakton
