// paktoncmd's run without a theme switch: which Standard.tsd makes the package.

#include "USPakton.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "TestSupport.h"
#include "documents/USDFThemeEx.h"
#include "package/PackageReader.h"
#include "platform/Stream.h"

namespace pakton {
namespace {

namespace fs = std::filesystem;

// The folders are searched in the order of the fields: with Ozean, Wald and Standard all in place
// the package must carry Ozean, and without a shared theme it must carry Wald.
struct TDefaultThemeCase {
  const char* What;
  // The shipped theme copied as Standard.tsd into each folder, nullptr for none.
  const char* Shared;
  const char* Older;
  const char* Shipped;
  const char* Expected;  // the theme whose layout the package carries; nullptr: no package
  bool OddCount = false;  // the source switch lacks its value
};

class CommanderTest : public ::testing::Test {
protected:
  void PutStandard(const char* theme, const fs::path& folder) const {
    // Without a theme the folder is not created either, so such a case also covers a search folder
    // that does not exist.
    if (!theme) return;
    fs::create_directories(folder);
    fs::copy_file(Themes / (std::string(theme) + ".tsd"), folder / "Standard.tsd");
  }

  // Dir has to stay the first member: members are initialised in order of declaration, and the
  // variables below take their paths from it. They point the user's folders into the temporary
  // tree, so that settings and themes on the machine cannot decide the result.
  test::TTempDir Dir;
  const fs::path Themes = test::SourceDataDir() / "themes";
  test::TScopedEnv Home{"HOME", (Dir / "home").string()};
  test::TScopedEnv Config{"XDG_CONFIG_HOME", (Dir / "config").string()};
  test::TScopedEnv Data{"XDG_DATA_HOME", (Dir / "data").string()};
  test::TScopedEnv Common{"PAKTON_COMMON_APPDATA", (Dir / "common").string()};
};

TEST_F(CommanderTest, DefaultThemeFromSharedThenOlderThenShippedFolder) {
  const std::vector<TDefaultThemeCase> cases = {
      {"shipped only", nullptr, nullptr, "Standard", "Standard"},
      {"shared wins", "Ozean", "Wald", "Standard", "Ozean"},
      {"older before shipped", nullptr, "Wald", "Standard", "Wald"},
      {"none anywhere", nullptr, nullptr, nullptr, nullptr},
      // The arguments are walked before the default theme is looked for.
      {"none anywhere, odd count", nullptr, nullptr, nullptr, nullptr, true},
  };
  fs::create_directories(Dir / "config");
  const fs::path stub = Dir.Write("stub.bin", "STUB-PROGRAM");
  const fs::path source = Dir.Write("src/a.txt", "Inhalt");
  int run = 0;
  for (const TDefaultThemeCase& c : cases) {
    // Each case gets its own root, so a Standard.tsd put down for an earlier case cannot be found
    // by a later one.
    const fs::path root = Dir / std::to_string(++run);
    // Replaces the fixture's value for this pass, before the commander is built and run.
    test::TScopedEnv common("PAKTON_COMMON_APPDATA", (root / "common").string());
    PutStandard(c.Shared, root / "common/VelmoraPakton4Themes");
    PutStandard(c.Older, root / "common/Pakton4Themes");
    PutStandard(c.Shipped, root / "program/Themes");
    const fs::path target = root / "paket.exe";

    std::ostringstream out, err;
    TReporter reporter(out, err, false);
    TPaktonCommander commander(reporter, stub, "{\\rtf1 }", root / "program");
    std::vector<std::string> args = {"/P", "geheim", "/T", target.string(), "/S", source.string()};
    // Dropping the path leaves five arguments with /S as the last.
    if (c.OddCount) args.pop_back();
    const TExitStatus status = commander.Run(args);

    if (c.OddCount) {
      EXPECT_EQ(status, esRejected) << c.What;
      EXPECT_EQ(err.str(), "Fehlerhafte Parameterübergabe!\nEinem Schalter fehlt der zugehörige Parameter!\n")
          << c.What;
      EXPECT_FALSE(fs::exists(target)) << c.What;
      continue;
    }
    if (!c.Expected) {
      // The arguments were in order here, so the status is that of a failed run and not of a
      // rejected command line.
      EXPECT_EQ(status, esFailed) << c.What;
      EXPECT_EQ(err.str(),
                "Es wurde kein Standardthema festgelegt. Geben Sie eine\n"
                "Themen-Datei als Parameter an, oder legen Sie eine\n"
                "Standarddatei mit dem Themen-Editor fest!\n")
          << c.What;
      EXPECT_FALSE(fs::exists(target)) << c.What;
      continue;
    }
    // A fatal check, since the steps below open the package; a failure also ends the cases that
    // would follow.
    ASSERT_EQ(status, esAllMade) << c.What << "\n" << err.str();
    TSDFThemeEx expected;
    expected.ReadFromFile(Themes / (std::string(c.Expected) + ".tsd"));
    TFileStream file(target, TFileMode::fmOpenRead);
    TPackageReader package(file);
    // The size must be right before memcmp reads that many bytes from the block.
    ASSERT_EQ(package.LayoutBlock().size(), sizeof(TSDFLayoutEx));
    EXPECT_EQ(std::memcmp(package.LayoutBlock().data(), &expected.Layout(), sizeof(TSDFLayoutEx)),
              0)
        << c.What;
    // Nothing is copied into the shared folder as a side effect.
    EXPECT_EQ(fs::exists(root / "common/VelmoraPakton4Themes/Standard.tsd"), c.Shared != nullptr)
        << c.What;
  }
}

}  // namespace
}  // namespace pakton
