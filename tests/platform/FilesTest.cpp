// Replacing a whole file: the mode it keeps or gets, and a link in its place.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TestSupport.h"
#include "platform/Files.h"

namespace pakton {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& file) {
  struct stat info {};
  ::lstat(file.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(ReplaceWholeFile, KeepsAFilesModeAndReplacesALinkWithoutTouchingItsTarget) {
  test::TTempDir dir;
  const fs::path kept = dir.Write("kept.ini", "alt");
  fs::permissions(kept, fs::perms(0640));
  ReplaceWholeFile(kept, "neu", 0600);
  EXPECT_EQ(ReadWholeFile(kept), "neu");
  EXPECT_EQ(ModeOf(kept), mode_t(0640));

  ReplaceWholeFile(dir / "new.ini", "neu", 0600);
  EXPECT_EQ(ModeOf(dir / "new.ini"), mode_t(0600));

  // A secret written where a link to a readable file lies gets the secret's mode.
  const fs::path shared = dir.Write("shared.txt", "für alle");
  fs::permissions(shared, fs::perms(0644));
  fs::create_symlink(shared, dir / "job.jsd");
  ReplaceWholeFile(dir / "job.jsd", "geheim", 0600);
  EXPECT_FALSE(fs::is_symlink(dir / "job.jsd"));
  EXPECT_EQ(ModeOf(dir / "job.jsd"), mode_t(0600));
  EXPECT_EQ(ReadWholeFile(shared), "für alle");
}

}  // namespace
}  // namespace pakton
