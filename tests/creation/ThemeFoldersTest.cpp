/*
 * Checks the search order of the theme folders on real temporary directories: the shared folder
 * wins over the older ones, and the shipped folder serves the standard theme alone. The first two
 * tests build TThemeFolders by hand and look files up in it. The fixture's tests let
 * LocateThemeFolders choose the folders from environment variables and look at what it made on
 * disk.
 */
#include "creation/ThemeFolders.h"

#include <gtest/gtest.h>

#include <optional>

#include "TestSupport.h"

namespace pakton {
namespace {

namespace fs = std::filesystem;

// Which of the three folders hold a file, and where a lookup must land.
struct TLookupCase {
  const char* What;
  bool InShared, InOlder, InShipped;
  const char* StandardFrom;  // "shared", "older", "shipped" or nullptr for none
  const char* FindFrom;      // the same for a bare name
};

TEST(ThemeFolders, SharedBeforeOlderAndShippedOnlyForTheDefault) {
  const std::vector<TLookupCase> cases = {
      {"everywhere", true, true, true, "shared", "shared"},
      {"older and shipped", false, true, true, "older", "older"},
      {"shipped only", false, false, true, "shipped", nullptr},
      {"nowhere", false, false, false, nullptr, nullptr},
  };
  for (const TLookupCase& c : cases) {
    // Each row gets a fresh directory, so files written for one case cannot satisfy the next.
    test::TTempDir dir;
    // "missing" is never created, so a lookup also has to pass over an older folder that does not
    // exist.
    const TThemeFolders folders{dir / "shared", {dir / "missing", dir / "older"}, dir / "shipped"};
    for (const char* file : {"Standard.tsd", "Blau.tsd"}) {
      if (c.InShared) dir.Write(fs::path("shared") / file, "s");
      if (c.InOlder) dir.Write(fs::path("older") / file, "o");
      if (c.InShipped) dir.Write(fs::path("shipped") / file, "p");
    }
    const auto expect = [&](const std::optional<fs::path>& found, const char* from,
                            const char* file) {
      if (from)
        EXPECT_EQ(found, dir / from / file) << c.What;
      else
        EXPECT_EQ(found, std::nullopt) << c.What;
    };
    expect(folders.StandardTheme(), c.StandardFrom, "Standard.tsd");
    expect(folders.Find("Blau.tsd"), c.FindFrom, "Blau.tsd");
    // Without a hit FolderOf answers the shared folder: in the "shipped only" row Blau.tsd does
    // lie in "shipped", yet "shared" is expected.
    EXPECT_EQ(folders.FolderOf("Blau.tsd"), dir / (c.FindFrom ? c.FindFrom : "shared")) << c.What;
  }
}

TEST(ThemeFolders, FolderNamesNeverCount) {
  test::TTempDir dir;
  // This also creates "shared" itself, so the empty name below joins to a folder that exists and
  // must still find nothing.
  fs::create_directories(dir / "shared/Standard.tsd");
  const TThemeFolders folders{dir / "shared", {}, dir / "shipped"};
  EXPECT_EQ(folders.StandardTheme(), std::nullopt);
  EXPECT_EQ(folders.Find(""), std::nullopt);
}

class LocateThemeFoldersTest : public ::testing::Test {
protected:
  test::TTempDir Dir;
  // Members are initialised in the order of their declaration, so Dir has to stay above the two
  // variables built from it.
  test::TScopedEnv Home{"HOME", (Dir / "home").string()};
  test::TScopedEnv UserData{"XDG_DATA_HOME", (Dir / "user").string()};
};

TEST_F(LocateThemeFoldersTest, MakesTheSharedFolderAndReadsOlderOnesThatExist) {
  test::TScopedEnv common("PAKTON_COMMON_APPDATA", (Dir / "common").string());
  fs::create_directories(Dir / "user/Pakton4Themes");
  const TThemeFolders folders = LocateThemeFolders(Dir / "program");
  EXPECT_EQ(folders.Shared, Dir / "common/VelmoraPakton4Themes");
  EXPECT_TRUE(fs::is_directory(folders.Shared));
  EXPECT_EQ(folders.Older, std::vector<fs::path>{Dir / "user/Pakton4Themes"});
  EXPECT_EQ(folders.Shipped, Dir / "program/Themes");
  // An older folder that is absent is left out of the list and is not created by the search.
  EXPECT_FALSE(fs::exists(Dir / "common/Pakton4Themes"));
}

TEST_F(LocateThemeFoldersTest, FallsBackToUserDataThenProgramFolder) {
  // Plain files where folders would have to be: nothing can be made below them.
  Dir.Write("blocked", "");
  test::TScopedEnv common("PAKTON_COMMON_APPDATA", (Dir / "blocked").string());
  EXPECT_EQ(LocateThemeFolders(Dir / "program").Shared, Dir / "user/VelmoraPakton4Themes");
  EXPECT_TRUE(fs::is_directory(Dir / "user/VelmoraPakton4Themes"));

  test::TScopedEnv user("XDG_DATA_HOME", (Dir / "blocked").string());
  EXPECT_EQ(LocateThemeFolders(Dir / "program").Shared, Dir / "program/VelmoraPakton4Themes");
  // With the program folder blocked too, the path is still returned although no folder stands
  // there, so a filled Shared does not prove that it exists.
  const TThemeFolders none = LocateThemeFolders(Dir / "blocked");
  EXPECT_EQ(none.Shared, Dir / "blocked/VelmoraPakton4Themes");
  EXPECT_FALSE(fs::is_directory(none.Shared));
}

}  // namespace
}  // namespace pakton
