#pragma once
// Drives for the scanner: mount points stand in for drive letters. "/" is the fixed drive;
// other mounts are classified by file system (network file systems, optical media, memory
// file systems) or, for block devices, by whether the device is removable. Kernel file
// systems (proc, sysfs, cgroup, ...) and bind mounts of single folders are no drives.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pakton {

enum class TScanDrive { sdHard, sdCDROM, sdRAM, sdNetwork, sdFloppy };

struct TMount {
  std::string Root;        // mount point
  std::string Source;      // device or remote name
  std::string FileSystem;  // "ext4", "nfs4", ...
  bool WholeFileSystem = true;  // false for a bind mount of a folder
};

struct TMountedDrive {
  std::string Root;
  TScanDrive Kind;
};

using TRemovableTest = std::function<bool(const std::string& device)>;

// Parses the text of /proc/self/mountinfo, in mount order; a later mount on the same
// point hides the earlier one.
std::vector<TMount> ParseMountInfo(std::string_view text);
std::optional<TScanDrive> DriveKind(const TMount& mount, const TRemovableTest& isRemovable);

// The mounts of this process's view of the system, and those of them that are drives.
std::vector<TMount> Mounts();
std::vector<TMountedDrive> MountedDrives(const std::vector<TMount>& mounts);
// The mount point that holds path (which need not exist): the longest matching mount root.
std::string MountRootOf(const std::string& path, const std::vector<TMount>& mounts);

}  // namespace pakton
