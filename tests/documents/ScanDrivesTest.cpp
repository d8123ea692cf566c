#include <gtest/gtest.h>

#include "documents/ScanDrives.h"

namespace pakton {
namespace {

// Lines as the kernel writes them, optional fields included.
constexpr const char* kMountInfo =
    "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
    "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "28 27 0:25 / /dev/shm rw,relatime shared:2 - tmpfs tmpfs rw\n"
    "29 27 8:17 / /media/ann/USB\\040STICK rw,relatime shared:3 - vfat /dev/sdb1 rw\n"
    "30 27 11:0 / /media/cdrom ro,relatime - iso9660 /dev/sr0 ro\n"
    "31 27 0:40 / /mnt/share rw,relatime - nfs4 server:/export rw\n"
    "32 27 254:16 / /home rw,relatime - ext4 /dev/vdb rw\n"
    "33 27 254:0 /srv/data /data rw,relatime - ext4 /dev/vda rw\n"
    "34 27 0:41 / /mnt/share rw,relatime - cifs //nas/share rw\n"
    "garbage line\n";

TEST(ScanDrivesTest, ParsesMountInfoAndClassifiesDrives) {
  const auto mounts = ParseMountInfo(kMountInfo);
  // Passed in so that the test decides what is removable; it makes the vfat stick the only such
  // device.
  const auto isRemovable = [](const std::string& device) { return device == "/dev/sdb1"; };
  std::vector<std::pair<std::string, std::optional<TScanDrive>>> kinds;
  for (const TMount& mount : mounts) kinds.emplace_back(mount.Root, DriveKind(mount, isRemovable));
  using enum TScanDrive;
  // The order counts too. "/mnt/share" stands last, at the place of the cifs line, which shows
  // that the later mount was kept and the nfs4 one dropped. The escape \040 has become a blank,
  // and the garbage line gives no entry.
  const std::vector<std::pair<std::string, std::optional<TScanDrive>>> expected{
      {"/proc", std::nullopt},
      {"/", sdHard},
      {"/dev/shm", sdRAM},
      {"/media/ann/USB STICK", sdFloppy},
      {"/media/cdrom", sdCDROM},
      {"/home", sdHard},
      {"/data", std::nullopt},  // a folder of /dev/vda bound elsewhere: walked with "/"
      {"/mnt/share", sdNetwork},  // the later mount hides the earlier one
  };
  EXPECT_EQ(kinds, expected);
}

TEST(ScanDrivesTest, FindsTheMountThatHoldsAPath) {
  const auto mounts = ParseMountInfo(kMountInfo);
  EXPECT_EQ(MountRootOf("/home/ann/x.txt", mounts), "/home");
  EXPECT_EQ(MountRootOf("/home", mounts), "/home");
  EXPECT_EQ(MountRootOf("/home/", mounts), "/home");
  // "/home" is a prefix of the characters but not of the folders, so the match must end at a
  // slash.
  EXPECT_EQ(MountRootOf("/homework/x", mounts), "/");
  EXPECT_EQ(MountRootOf("/media/ann/USB STICK/a/../b", mounts), "/media/ann/USB STICK");
  EXPECT_EQ(MountRootOf("/", mounts), "/");
}

TEST(ScanDrivesTest, ThisSystemHasItsRootAsFixedDrive) {
  const auto drives = MountedDrives(Mounts());
  ASSERT_FALSE(drives.empty());
  EXPECT_TRUE(std::any_of(drives.begin(), drives.end(), [](const TMountedDrive& drive) {
    return drive.Root == "/" && drive.Kind == TScanDrive::sdHard;
  }));
}

}  // namespace
}  // namespace pakton
