/*
 * Checks how command line arguments become either one switch or a list of paths, and how such a
 * list is expanded into files. The switch cases run against a made-up file system, a set of paths
 * handed to the parser as a predicate, so they need no files on disk. The selection file cases use
 * real files, with the temporary folder redirected, because place and name decide whether such a
 * file may be removed. The last test walks a real folder tree with a link loop and pipes in it.
 */
#include "creator/StartupArguments.h"

#include <sys/stat.h>

#include <set>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "creation/SelectionFile.h"

namespace pakton {
namespace {

using TStrings = std::vector<std::string>;
// Relative arguments are resolved against this folder: "monat.jsd" becomes
// /home/ann/arbeit/monat.jsd.
const std::filesystem::path kWorking = "/home/ann/arbeit";

// The defaults mean that nothing was recognised, so a case names only what it expects and the rest
// is still compared.
struct TExpected {
  std::optional<std::string> ElevationCommand;
  std::optional<std::filesystem::path> JobFile;
  bool CopyThemes = false;
  TStrings Paths;
};

void ExpectParsed(const TStartupArguments& parsed, const TExpected& expected, const std::string& name) {
  EXPECT_EQ(parsed.ElevationCommand, expected.ElevationCommand) << name;
  EXPECT_EQ(parsed.JobFile, expected.JobFile) << name;
  EXPECT_EQ(parsed.CopyThemes, expected.CopyThemes) << name;
  EXPECT_EQ(parsed.Paths, expected.Paths) << name;
  // None of the switch cases involves a selection file, so nothing may be marked for removal.
  EXPECT_EQ(parsed.SelectionFileToRemove, std::nullopt) << name;
}

// The switches against a file system that holds only the paths named in each case.
TEST(StartupArgumentsTest, SwitchesAndPaths) {
  struct TCase {
    const char* Name;
    TStrings Arguments;
    std::set<std::filesystem::path> Existing;
    TExpected Expected;
  };
  // A switch is recognised only if no file or folder of that name exists. So "/jobs/x" is a path
  // where it exists, and otherwise /JOB in any letter case followed by the file "s/x". The
  // elevation switch counts in any position, the others only as the first argument, and a
  // recognised switch leaves the path list empty.
  const TCase cases[] = {
      {"no arguments", {}, {}, {}},
      {"restart for the settings", {"-elev=adm"}, {}, {.ElevationCommand = "adm"}},
      {"slash, letter case, any position; nothing else is done",
       {"/home/ann/a.txt", "/ELEV=Upd", "/JOBx.jsd"}, {"/home/ann/a.txt"}, {.ElevationCommand = "upd"}},
      {"a file called like the switch is a file", {"-elev=adm"}, {kWorking / "-elev=adm"},
       {.Paths = {(kWorking / "-elev=adm").string()}}},
      {"job with blanks around its path", {"/JOB  /home/ann/Verträge.jsd "}, {},
       {.JobFile = "/home/ann/Verträge.jsd"}},
      {"job switch in any letter case, relative job", {"/job monat.jsd", "b.txt"}, {},
       {.JobFile = kWorking / "monat.jsd"}},
      {"a job switch without a file does nothing", {"/JOB"}, {}, {}},
      {"a folder called /jobs is a path", {"/jobs/x"}, {"/jobs/x"}, {.Paths = {"/jobs/x"}}},
      {"what does not exist is read as the switch", {"/jobs/x"}, {}, {.JobFile = kWorking / "s/x"}},
      {"copy the themes", {"/CT"}, {}, {.CopyThemes = true}},
      {"copy the themes, any letter case and ending", {"/ctx", "a.txt"}, {}, {.CopyThemes = true}},
      {"a folder /CT is a path", {"/CT"}, {"/CT"}, {.Paths = {"/CT"}}},
      {"switches count only first", {"a.txt", "/JOBb.jsd", "/CT"}, {},
       {.Paths = {(kWorking / "a.txt").string(), "/JOBb.jsd", "/CT"}}},
      {"relative and absolute paths, empty ones left out", {"a b.pdf", "", "/srv/daten", "-rf"}, {},
       {.Paths = {(kWorking / "a b.pdf").string(), "/srv/daten", (kWorking / "-rf").string()}}},
  };
  for (const TCase& c : cases) {
    // Stands in for the file system and knows only the paths of this case.
    const auto exists = [&](const std::filesystem::path& path) { return c.Existing.contains(path); };
    ExpectParsed(ParseStartupArguments(c.Arguments, kWorking, exists), c.Expected, c.Name);
  }
}

// Temp becomes the temporary folder and Home plays the user's folder, so a file can lie on either
// side. Temp must be declared before TempFolder, which is initialised from its path.
class SelectionArgumentTest : public ::testing::Test {
protected:
  test::TTempDir Temp, Home;
  test::TScopedEnv TempFolder{"TMPDIR", Temp.Path().string()};
};

TEST_F(SelectionArgumentTest, OurSelectionFileGivesItsPathsAndIsToBeRemoved) {
  const auto file = WriteSelectionFile({"/home/ann/a.pdf", "ordner"});
  // The second argument shows that a selection file is the whole selection: "/other" does not
  // appear among the paths. The relative entry "ordner" is resolved against the working folder.
  const TStartupArguments parsed = ParseStartupArguments({file.string(), "/other"}, Home.Path());
  EXPECT_EQ(parsed.Paths, (TStrings{"/home/ann/a.pdf", (Home / "ordner").string()}));
  EXPECT_EQ(parsed.SelectionFileToRemove, file);
  EXPECT_FALSE(parsed.JobFile || parsed.CopyThemes || parsed.ElevationCommand);
}

TEST_F(SelectionArgumentTest, AUsersFileStartingWithTheHeaderIsReadButKept) {
  // The header is accepted in lower case too. Reading depends on the content alone, removal also
  // on where the file lies.
  const auto file = Home.Write("meine liste.txt", "pakton 4\r\n/home/ann/a.pdf\r\n");
  const TStartupArguments parsed = ParseStartupArguments({"meine liste.txt"}, Home.Path());
  EXPECT_EQ(parsed.Paths, TStrings{"/home/ann/a.pdf"});
  EXPECT_EQ(parsed.SelectionFileToRemove, std::nullopt);
  // The same text under our prefix, but in the user's folder, is not ours either.
  const auto lookalike = Home.Write("VLS123456", "Pakton 4\r\n/a\r\n");
  EXPECT_EQ(ParseStartupArguments({lookalike.string()}, Home.Path()).SelectionFileToRemove, std::nullopt);
}

TEST_F(SelectionArgumentTest, AOneLineSelectionFileIsAPlainFile) {
  // Name, place and header all fit, but no path follows, so the file itself is what was selected.
  const auto file = Temp.Write("VLSabcdef", "\xEF\xBB\xBFPakton 4\r\n");
  const TStartupArguments parsed = ParseStartupArguments({file.string()}, Home.Path());
  EXPECT_EQ(parsed.Paths, TStrings{file.string()});
  EXPECT_EQ(parsed.SelectionFileToRemove, std::nullopt);
}

TEST(ExpandPathsTest, FilesAsTheyAreFoldersWithEveryRegularFileBelowEachOnce) {
  test::TTempDir dir;
  const auto a = dir.Write("a.txt", "a");
  const auto hidden = dir.Write("tree/.versteckt", "h");
  const auto deep = dir.Write("tree/sub/tief.txt", "t");
  // The link points back to its own ancestor, so a walk that followed it would go round in
  // circles.
  std::filesystem::create_directory_symlink(dir / "tree", dir / "tree/sub/schleife");
  ::mkfifo((dir / "tree/fifo").c_str(), 0600);
  ::mkfifo((dir / "fifo").c_str(), 0600);

  // Six arguments give three files: the second a.txt and the other spelling of tief.txt are
  // duplicates, the pipe is not a regular file, and one path does not exist.
  TStrings files = ExpandPaths({a.string(), (dir / "tree").string(), (dir / "fifo").string(),
                                (dir / "fehlt").string(), (dir / "tree/./sub/tief.txt").string(), a.string()});
  ASSERT_EQ(files.size(), 3u) << ::testing::PrintToString(files);
  EXPECT_EQ(files.front(), a.string());
  // Directory iteration has no fixed order, so only the first file, given directly, is checked by
  // place.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (TStrings{a.string(), hidden.string(), deep.string()}));
  EXPECT_TRUE(ExpandPaths({(dir / "fehlt").string(), (dir / "fifo").string()}).empty());
}

}  // namespace
}  // namespace pakton
