/*
 * Covers the naming of numbered targets, the reading of an archive kind from text, and the step
 * that turns a finished package into an archive. The archive tests share a fixture with one
 * package and check two things together: the path returned and which files remain, with unzip and
 * cabextract as independent readers.
 */
#include "creation/Outputs.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace pakton {
namespace {

TEST(NumberedTargetNameTest, StemBeforeFirstDotAndExtensionAfterLast) {
  // What lies between the first and the last dot is lost: my.pkg.exe with 1 gives my1.exe. Dots in
  // folder names do not count, and a name without a dot just gets the number.
  const std::vector<std::tuple<std::string, int, std::string>> cases = {
      {"/out/paket.exe", 1, "/out/paket1.exe"},
      {"/out/paket.exe", 12, "/out/paket12.exe"},
      {"/out/my.pkg.exe", 1, "/out/my1.exe"},
      {"/a.b/c/paket.exe", 3, "/a.b/c/paket3.exe"},
      {"/out/paket", 2, "/out/paket2"},
  };
  for (const auto& [target, k, expected] : cases)
    EXPECT_EQ(NumberedTargetName(target, k).string(), expected);
}

TEST(ArchiveKindTest, ZipAndCabInAnyCase) {
  EXPECT_EQ(ArchiveKindFromText("ZIP"), TArchiveKind::akZip);
  EXPECT_EQ(ArchiveKindFromText("Cab"), TArchiveKind::akCab);
  // Unknown text is no error; it means that no archive is made.
  EXPECT_EQ(ArchiveKindFromText("none"), TArchiveKind::akNone);
  EXPECT_EQ(ArchiveKindFromText("lvp"), TArchiveKind::akNone);
}

class ArchivePackageTest : public ::testing::Test {
protected:
  // The order of these members matters: Package is written on construction from Dir and Contents,
  // which must exist by then.
  test::TTempDir Dir;
  const std::string Contents = test::PseudoRandomBytes(50000, 11);
  const std::filesystem::path Package = Dir.Write("paket1.exe", Contents);
};

TEST_F(ArchivePackageTest, ZipReplacesThePackage) {
  Dir.Write("paket1.zip", "stale");
  const auto output = ArchivePackage(Package, TArchiveKind::akZip);
  EXPECT_EQ(output, Dir / "paket1.zip");
  EXPECT_FALSE(std::filesystem::exists(Package));
  EXPECT_EQ(RunProcess({"unzip", "-t", output.string()}).ExitCode, 0);
  // Compared inside EXPECT_TRUE so that a failure does not print 50000 bytes.
  EXPECT_TRUE(RunProcess({"unzip", "-p", output.string(), "paket1.exe"}).Out == Contents);
}

TEST_F(ArchivePackageTest, CabReplacesThePackage) {
  const auto output = ArchivePackage(Package, TArchiveKind::akCab);
  EXPECT_EQ(output, Dir / "paket1.cab");
  EXPECT_FALSE(std::filesystem::exists(Package));
  EXPECT_EQ(RunProcess({"cabextract", "-t", output.string()}).ExitCode, 0);
}

TEST_F(ArchivePackageTest, NoKindKeepsThePackage) {
  EXPECT_EQ(ArchivePackage(Package, TArchiveKind::akNone), Package);
  EXPECT_TRUE(std::filesystem::exists(Package));
}

TEST_F(ArchivePackageTest, MissingPackageLeavesNothing) {
  std::filesystem::remove(Package);
  // The old archive must go although there is nothing to pack, or it would pass for the output of
  // this run. The archive's name is returned all the same.
  Dir.Write("paket1.zip", "stale");
  EXPECT_EQ(ArchivePackage(Package, TArchiveKind::akZip), Dir / "paket1.zip");
  EXPECT_FALSE(std::filesystem::exists(Dir / "paket1.zip"));
}

TEST_F(ArchivePackageTest, FailedArchiveKeepsThePackage) {
  // A folder in the archive's place cannot be replaced by a file.
  std::filesystem::create_directory(Dir / "paket1.cab");
  Dir.Write("paket1.cab/inside", "x");
  // On failure the package's own path comes back, so the caller still names a file that exists.
  EXPECT_EQ(ArchivePackage(Package, TArchiveKind::akCab), Package);
  EXPECT_TRUE(std::filesystem::exists(Package));
}

}  // namespace
}  // namespace pakton
