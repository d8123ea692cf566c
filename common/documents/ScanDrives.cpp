/*
 * Reads the kernel's mount table, sorts mounts into drive kinds and finds the mount that holds a
 * path. Parsing and classifying take their input as arguments, and only the removable test and the
 * reading of the table go to the system. The drive list and the path lookup both work on a mount
 * list handed in, so one snapshot can serve both.
 */
#include "documents/ScanDrives.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pakton {

namespace {

// mountinfo writes blanks, tabs, newlines and backslashes in names as "\ooo".
bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// "\040" becomes 4 * 8 = 32, a blank. A backslash without three octal digits after it is kept as
// it is.
std::string Unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
        IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
      out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// The views point into line, which must outlive them. Splitting comes before unescaping, or a
// blank inside a name would break the field in two.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t pos = 0;
  while (pos < line.size()) {
    const size_t end = std::min(line.find(' ', pos), line.size());
    if (end > pos) fields.push_back(line.substr(pos, end - pos));
    pos = end + 1;
  }
  return fields;
}

bool OneOf(const std::string& value, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), value) != names.end();
}

// An unreadable file gives an empty string.
std::string ReadFirstLine(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

bool IsRemovableDevice(const std::string& device) {
  std::error_code error;
  // Resolves links to the device node, because sysfs lists devices by kernel name.
  const std::filesystem::path real = std::filesystem::canonical(device, error);
  if (error) return false;
  const std::filesystem::path block = std::filesystem::path("/sys/class/block") / real.filename();
  // A partition has no flag of its own; its disk has.
  for (const auto& flag : {block / "removable", block / ".." / "removable"}) {
    // For /dev/sdb1 the first path does not exist. The second does: the sysfs entry is a link into
    // the disk's directory, so ".." leads to sdb. Normalising the path as text would lose that.
    if (std::filesystem::exists(flag, error)) return ReadFirstLine(flag) == "1";
  }
  return false;
}

}  // namespace

std::vector<TMount> ParseMountInfo(std::string_view text) {
  std::vector<TMount> mounts;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    const auto fields = Fields(line);
    // A varying number of optional fields precedes the "-", so the type and source are found
    // relative to it; the check below guarantees that both exist.
    const auto dash = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 3) continue;
    TMount mount{Unescape(fields[4]), Unescape(dash[2]), Unescape(dash[1]), fields[3] == "/"};
    // A later mount on the same directory covers the earlier one, so only the last is kept.
    std::erase_if(mounts, [&](const TMount& earlier) { return earlier.Root == mount.Root; });
    mounts.push_back(std::move(mount));
  }
  return mounts;
}

std::optional<TScanDrive> DriveKind(const TMount& mount, const TRemovableTest& isRemovable) {
  // Tested first, so the root counts as a hard disk whatever its file system, even tmpfs.
  if (mount.Root == "/") return TScanDrive::sdHard;
  // Leaves out mounts that show just a subdirectory of a file system, such as bind mounts.
  if (!mount.WholeFileSystem) return std::nullopt;
  const std::string& fs = mount.FileSystem;
  if (OneOf(fs, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs",
                 "9p", "sshfs", "fuse.sshfs", "davfs", "fuse.davfs2", "fuse.rclone"})) {
    return TScanDrive::sdNetwork;
  }
  if (OneOf(fs, {"iso9660", "udf"})) return TScanDrive::sdCDROM;
  if (OneOf(fs, {"tmpfs", "ramfs"})) return TScanDrive::sdRAM;
  if (mount.Source.starts_with("/dev/")) {
    return isRemovable(mount.Source) ? TScanDrive::sdFloppy : TScanDrive::sdHard;
  }
  return std::nullopt;
}

// If the table cannot be read, the list is empty and MountRootOf answers "/".
std::vector<TMount> Mounts() {
  std::ifstream in("/proc/self/mountinfo");
  std::ostringstream text;
  text << in.rdbuf();
  return ParseMountInfo(text.str());
}

std::vector<TMountedDrive> MountedDrives(const std::vector<TMount>& mounts) {
  std::vector<TMountedDrive> drives;
  for (const TMount& mount : mounts) {
    if (const auto kind = DriveKind(mount, IsRemovableDevice)) drives.push_back({mount.Root, *kind});
  }
  return drives;
}

std::string MountRootOf(const std::string& path, const std::vector<TMount>& mounts) {
  std::string normal = std::filesystem::absolute(path).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  std::string best = "/";
  for (const TMount& mount : mounts) {
    const std::string& root = mount.Root;
    // The character after the prefix must be a slash: "/mnt/usb2/a" lies under "/mnt", not
    // "/mnt/usb". The index is valid because equality was ruled out first. The root "/" fails this
    // test for longer paths, and the initial value of best covers it.
    const bool holds = normal == root || (normal.starts_with(root) && normal[root.size()] == '/');
    if (holds && root.size() > best.size()) best = root;
  }
  return best;
}

}  // namespace pakton
