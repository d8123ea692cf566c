#include "package/StoredNames.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestSupport.h"
#include "package/PackageFormat.h"
#include "platform/Files.h"

namespace pakton {
namespace {

using test::TTempDir;
using Names = std::vector<std::string>;

TEST(RelativeNamesTest, CutsTheCommonPrefixCharacterByCharacter) {
  struct Case {
    Names Paths;
    Names Expected;
  };
  const Case cases[] = {
      {{"C:\\data\\q1\\a.txt", "C:\\data\\q2\\b.txt"}, {"\\1\\a.txt", "\\2\\b.txt"}},
      {{"C:\\data\\q1\\a.txt", "C:\\data\\x\\b.txt"}, {"\\q1\\a.txt", "\\x\\b.txt"}},
      // Linux paths carry no drive, so nothing is cut before the comparison.
      {{"\\home\\ann\\q1\\a.txt", "\\home\\ann\\q1\\b.txt"}, {"\\a.txt", "\\b.txt"}},
      {{"\\home\\ann\\a.txt", "\\srv\\b.txt"}, {"\\home\\ann\\a.txt", "\\srv\\b.txt"}},
      // Exact case: a difference in case ends the prefix.
      {{"\\Data\\a.txt", "\\data\\b.txt"}, {"\\Data\\a.txt", "\\data\\b.txt"}},
      // A shorter path ends the prefix where it ends.
      {{"\\data\\deep\\a.txt", "\\data\\b"}, {"\\deep\\a.txt", "\\b"}},
      // Characters, not bytes: "ä" and "ö" share their first UTF-8 byte.
      {{"\\d\\qä\\a.txt", "\\d\\qö\\b.txt"}, {"\\ä\\a.txt", "\\ö\\b.txt"}},
  };
  for (const auto& c : cases) EXPECT_EQ(RelativeNames(c.Paths), c.Expected) << c.Paths[0];
}

TEST(StoredNamesTest, ThreeFormsFollowTheTwoSwitches) {
  const Names sources = {"/home/ann/q1/a.txt", "/home/ann/q2/b.txt"};
  EXPECT_EQ(StoredNamesOf(sources, false, true), (Names{"a.txt", "b.txt"}));
  EXPECT_EQ(StoredNamesOf(sources, true, false), (Names{"\\home\\ann\\q1\\a.txt", "\\home\\ann\\q2\\b.txt"}));
  EXPECT_EQ(StoredNamesOf(sources, true, true), (Names{"\\1\\a.txt", "\\2\\b.txt"}));
  // A single source keeps only its name even with relative paths.
  EXPECT_EQ(StoredNamesOf({"/home/ann/q1/a.txt"}, true, true), (Names{"a.txt"}));
}

TEST(NotToCompressMasksTest, MatchesTheWholePathWithExactCase) {
  struct Case {
    const char* Masks;
    const char* Path;
    bool Matches;
  };
  const Case cases[] = {
      {"*.zip", "/in/a.zip", true},
      {"*.zip", "/in/A.ZIP", false},
      {"*.jpg", "/fotos/FOTO.JPG", false},
      {"a.zip", "/in/a.zip", false},  // the whole path, not only the name
      {"/in/?.zip", "/in/a.zip", true},
      {"/in/?.zip", "/in/ab.zip", false},
      {"*.7z  *.zip", "/in/a.zip", true},  // a double blank gives an empty mask
      {"  ", "/in/a.zip", false},
      {"", "", false},
      {"*", "", true},
      {"*a*b*c*", "/xaxbxc", true},
      {"*a*b*c*d", "/xaxbxc", false},
      {"/ä?.txt", "/äö.txt", true},  // "?" is one character, not one byte
  };
  for (const auto& c : cases)
    EXPECT_EQ(TNotToCompressMasks(c.Masks).Matches(c.Path), c.Matches) << c.Masks << " / " << c.Path;
}

TEST(NotToCompressMasksTest, ManyStarsStayFast) {
  const std::string text(5000, 'a');
  EXPECT_FALSE(TNotToCompressMasks("*a*a*a*a*a*a*a*a*a*a*b").Matches(text));
}

TEST(TargetPathTest, MapsEveryStoredNameBelowTheTarget) {
  struct Case {
    const char* Stored;
    const char* Relative;
  };
  const Case cases[] = {
      {"report.pdf", "report.pdf"},
      {"\\..\\..\\x.txt", "x.txt"},
      {"C:\\data\\q1\\a.txt", "data/q1/a.txt"},
      {"\\q1\\a.txt", "q1/a.txt"},
      {"\\1\\a.txt", "a.txt"},  // a folder part shorter than four characters
      {"C:\\a.txt", "a.txt"},
      {"/home/ann/a.txt", "home/ann/a.txt"},
      {"\\data\\..\\..\\..\\etc\\passwd", "data/etc/passwd"},
      {"..\\..\\up.txt", "up.txt"},
      {"\\a\\.\\b\\\\c.txt", "a/b/c.txt"},
      {"data\\q1\\a.txt", "data/q1/a.txt"},
      {"\\\\C:\\x\\y.txt", "x/y.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(RelativeTargetOf(c.Stored), c.Relative) << c.Stored;
}

// Names Windows cannot hold land under a changed name there, and unchanged here.
TEST(TargetPathTest, WindowsNamesReplaceWhatWindowsCannotHold) {
  struct Case {
    const char* Stored;
    const char* OnWindows;
  };
  const Case cases[] = {
      {"CON", "CON_"},
      {"\\q1\\aux.txt", "q1/aux_.txt"},
      {"com1.log", "com1_.log"},
      {"LPT9", "LPT9_"},
      {"COM0.txt", "COM0.txt"},  // only COM1 to COM9 are devices
      {"console.txt", "console.txt"},
      {"nul .txt", "nul _.txt"},  // blanks before the dot do not help
      {"trailing.", "trailing_"},
      {"blank \\x.txt", "blank_/x.txt"},
      {"a<b>c:d\"e|f?g*h.txt", "a_b_c_d_e_f_g_h.txt"},
      {"tab\there.txt", "tab_here.txt"},
      {"\xc3\xbc" "ber gr\xc3\xb6\xc3\x9f" "e.txt", "\xc3\xbc" "ber gr\xc3\xb6\xc3\x9f" "e.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RelativeTargetOf(c.Stored, true), std::filesystem::path(c.OnWindows)) << c.Stored;
    EXPECT_EQ(RelativeTargetOf(c.Stored), RelativeTargetOf(c.Stored, false)) << c.Stored;
  }
}

TEST(TargetPathTest, NameWithoutFileNameIsRefused) {
  for (const std::string& stored : std::vector<std::string>{"", "\\", "\\dir\\", "..", "\\..\\.", std::string("a\0b", 3)})
    EXPECT_THROW(RelativeTargetOf(stored), EPackageError) << stored;
}

TEST(TargetPathTest, CreatesFoldersAndReplacesALinkInsteadOfWritingThroughIt) {
  TTempDir dir;
  const auto outside = dir.Write("outside.txt", "keep");
  const auto target = dir / "out";

  const auto path = TargetPathOf(target, "\\q1\\deep\\a.txt");
  EXPECT_EQ(path, target / "q1" / "deep" / "a.txt");
  EXPECT_TRUE(std::filesystem::is_directory(target / "q1" / "deep"));

  std::filesystem::create_symlink(outside, target / "link.txt");
  EXPECT_EQ(TargetPathOf(target, "link.txt"), target / "link.txt");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target / "link.txt")));
  EXPECT_EQ(ReadWholeFile(outside), "keep");
}

TEST(TargetPathTest, NeverPassesThroughALinkedFolder) {
  TTempDir dir;
  std::filesystem::create_directories(dir / "elsewhere");
  std::filesystem::create_directories(dir / "out");
  std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "out" / "sub");
  EXPECT_THROW(TargetPathOf(dir / "out", "\\sub\\x\\a.txt"), EFileError);
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere" / "x"));
}

// One extraction's paths: a folder is made once for all its files, yet a link waiting where
// any of them goes is removed, and a folder that failed is tried again for the next file.
TEST(TargetPathTest, PathsOfOneExtractionShareTheirFolders) {
  TTempDir dir;
  const auto outside = dir.Write("outside.txt", "keep");
  const auto target = dir / "out";
  TTargetPaths paths(target);
  EXPECT_EQ(paths.Of("\\q1\\a.txt"), target / "q1" / "a.txt");
  std::filesystem::create_symlink(outside, target / "q1" / "b.txt");
  EXPECT_EQ(paths.Of("\\q1\\b.txt"), target / "q1" / "b.txt");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target / "q1" / "b.txt")));
  EXPECT_EQ(ReadWholeFile(outside), "keep");

  dir.Write("out/q2", "a file where a folder belongs");
  EXPECT_THROW(paths.Of("\\q2\\c.txt"), EFileError);
  std::filesystem::remove(target / "q2");
  EXPECT_EQ(paths.Of("\\q2\\c.txt"), target / "q2" / "c.txt");
  EXPECT_TRUE(std::filesystem::is_directory(target / "q2"));
}

}  // namespace
}  // namespace pakton
