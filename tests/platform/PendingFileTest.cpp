#include "platform/PendingFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "TestSupport.h"
#include "platform/Files.h"

namespace pakton {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Until it is placed the file is not seen under its name and what was there stays; a
// dropped one leaves nothing; a placed one replaces a file or link there, never writing
// through the link.
TEST(PendingFileTest, AppearsWholeUnderItsNameOrNotAtAll) {
  struct Case {
    std::string Name;
    std::optional<std::string> Before;  // a file already at the target
    bool Link;                          // ... or a link to a file elsewhere
    bool Placed;
  };
  const Case cases[] = {
      {"new, placed", std::nullopt, false, true},   {"new, dropped", std::nullopt, false, false},
      {"over a file, placed", "alt", false, true},  {"over a file, dropped", "alt", false, false},
      {"over a link, placed", std::nullopt, true, true}, {"over a link, dropped", std::nullopt, true, false},
  };
  const mode_t umask = ::umask(0);
  ::umask(umask);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    test::TTempDir dir;
    const fs::path outside = dir.Write("outside.txt", "draußen");
    const fs::path target = dir / "out" / "datei.txt";
    fs::create_directories(target.parent_path());
    if (c.Before) dir.Write("out/datei.txt", *c.Before);
    if (c.Link) fs::create_symlink(outside, target);
    const std::vector<std::string> before = Names(target.parent_path());
    {
      TPendingFile file(target);
      file.Write("neu ", 4);
      file.Write("und ganz", 8);
      EXPECT_EQ(Names(target.parent_path()), before);
      if (c.Before) {
        EXPECT_EQ(ReadWholeFile(target), *c.Before);
      }
      if (c.Placed) file.Place();
    }
    EXPECT_EQ(Names(target.parent_path()), c.Placed ? std::vector<std::string>{"datei.txt"} : before);
    EXPECT_EQ(ReadWholeFile(outside), "draußen");
    if (!c.Placed) continue;
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(ReadWholeFile(target), "neu und ganz");
    EXPECT_EQ(fs::status(target).permissions(), static_cast<fs::perms>(0644 & ~umask));
  }
}

// Made before its own folder exists, in another folder of the same file system: seen in
// neither until placed, then only at the target.
TEST(PendingFileTest, UnnamedInAnotherFolderIsPlacedAtItsTarget) {
  for (const bool placed : {true, false}) {
    SCOPED_TRACE(placed ? "placed" : "dropped");
    test::TTempDir dir;
    const fs::path target = dir / "spaeter" / "datei.txt";
    {
      std::optional<TPendingFile> file = TPendingFile::UnnamedIn(dir.Path(), target);
      if (!file) GTEST_SKIP() << "no files without a name here";
      file->Write("vorab", 5);
      EXPECT_TRUE(Names(dir.Path()).empty());
      fs::create_directories(target.parent_path());
      if (placed) file->Place();
    }
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"spaeter"});
    EXPECT_EQ(Names(target.parent_path()), placed ? std::vector<std::string>{"datei.txt"} : std::vector<std::string>{});
    if (placed) {
      EXPECT_EQ(ReadWholeFile(target), "vorab");
    }
  }
}

TEST(PendingFileTest, MissingFolderIsAnError) {
  test::TTempDir dir;
  EXPECT_THROW(TPendingFile(dir / "fehlt" / "datei.txt"), EPaktonError);
}

}  // namespace
}  // namespace pakton
