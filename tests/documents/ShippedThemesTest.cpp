/*
 * Guards the theme files in the source data folder against drift from the generator and against
 * broken content. One test runs make_themes into a temporary folder and compares names, then
 * bytes; the other loads the .tsd files through the theme class and checks the header of the .bmp
 * beside them against the layout.
 */
#include <gtest/gtest.h>

#include <set>

#include "TestSupport.h"
#include "documents/USDFThemeEx.h"

namespace pakton {
namespace {

namespace fs = std::filesystem;

std::set<std::string> FileNames(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(ShippedThemes, GeneratorStillMakesTheCommittedBytes) {
  test::TTempDir dir;
  const TProcessResult result = RunProcess({test::ProgramPath("make_themes").string(), (dir / "out").string()});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const fs::path committed = test::SourceDataDir() / "themes";
  // Names are compared first and stop the test, so a file on one side alone is reported as such
  // and the loop below finds its pairs.
  ASSERT_EQ(FileNames(dir / "out"), FileNames(committed));
  for (const std::string& name : FileNames(committed))
    EXPECT_TRUE(ReadWholeFile(dir / "out" / name) == ReadWholeFile(committed / name))
        << name << " differs; rebuild the target update_themes and commit the result";
}

TEST(ShippedThemes, EveryThemeReadsWithItsLogoBesideIt) {
  const fs::path folder = test::SourceDataDir() / "themes";
  ASSERT_TRUE(fs::exists(folder / "Standard.tsd"));
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".tsd") continue;
    TSDFThemeEx theme;
    theme.ReadFromFile(entry.path());
    EXPECT_EQ(theme.ThemeName(), entry.path().stem().string());
    EXPECT_EQ(theme.LogoFile(), fs::path(entry.path()).replace_extension(".bmp").string());
    // A 24-bit bottom-up bitmap of the logo box's size.
    const std::string bmp = ReadWholeFile(theme.LogoFile());
    // 54 bytes hold the two BMP headers; stopping here keeps the reads below, up to offset 28,
    // inside the string.
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // Little-endian read; the uint8_t casts keep a byte such as 0x80 from being sign-extended over
    // the higher ones.
    const auto int32At = [&](size_t offset) {
      return static_cast<int32_t>(static_cast<uint8_t>(bmp[offset]) | static_cast<uint8_t>(bmp[offset + 1]) << 8 |
                                  static_cast<uint8_t>(bmp[offset + 2]) << 16 |
                                  static_cast<uint32_t>(static_cast<uint8_t>(bmp[offset + 3])) << 24);
    };
    EXPECT_EQ(int32At(18), theme.Layout().imgWidth);
    EXPECT_EQ(int32At(22), theme.Layout().imgHeight);
    EXPECT_EQ(bmp[28], 24);
    EXPECT_EQ(static_cast<size_t>(int32At(2)), bmp.size());
    EXPECT_TRUE(theme.Layout().MessageTable.Entries[0].IsEmpty()) << "texts come from the defaults";
  }
}

}  // namespace
}  // namespace pakton
