// Archives are checked by the tools a recipient would use, not by the code that made them.

#include "archives/Archives.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace pakton {
namespace {

using test::TTempDir;

struct TNameCase {
  const char* Name;
  const char* StoredName;  // bytes of the name in the ZIP header
  bool Utf8Flag;
};

class ArchivesTest : public ::testing::TestWithParam<TNameCase> {
protected:
  TTempDir Dir;
  const std::string Contents = test::PseudoRandomBytes(300000, 7) + std::string(200000, 'a');
};

TEST_P(ArchivesTest, ZipHoldsTheFileUnderItsNameAndPassesUnzip) {
  const auto file = Dir.Write(GetParam().Name, Contents);
  const auto archive = Dir / "out.zip";
  Dir.Write("out.zip", "an older file that must go");
  WriteZipArchive(archive, file);

  EXPECT_TRUE(IsValidZipArchive(archive));
  const auto tested = RunProcess({"unzip", "-t", archive.string()});
  EXPECT_EQ(tested.ExitCode, 0) << tested.Out << tested.Err;
  // Local header: general purpose flags at offset 6, name length at 26, name at 30.
  const std::string bytes = ReadWholeFile(archive);
  const size_t nameLength = static_cast<uint8_t>(bytes[26]) | static_cast<uint8_t>(bytes[27]) << 8;
  EXPECT_EQ(bytes.substr(30, nameLength), GetParam().StoredName);
  EXPECT_EQ((bytes[7] & 0x08) != 0, GetParam().Utf8Flag);
  const auto extracted = RunProcess({"unzip", "-p", archive.string()});
  EXPECT_TRUE(extracted.Out == Contents);
}

TEST_P(ArchivesTest, CabHoldsTheFileUnderItsNameAndPassesCabextract) {
  const auto file = Dir.Write(GetParam().Name, Contents);
  const auto archive = Dir / "out.cab";
  WriteCabArchive(archive, file);

  const auto tested = RunProcess({"cabextract", "-t", archive.string()});
  EXPECT_EQ(tested.ExitCode, 0) << tested.Out << tested.Err;
  EXPECT_NE(tested.Out.find(GetParam().Name), std::string::npos) << tested.Out;
  const auto extracted = RunProcess({"cabextract", "-p", archive.string()});
  EXPECT_TRUE(extracted.Out == Contents);
}

INSTANTIATE_TEST_SUITE_P(Names, ArchivesTest,
                         ::testing::Values(TNameCase{"paket1.exe", "paket1.exe", false},
                                           TNameCase{"Päckchen.exe", "P\x84" "ckchen.exe", false},
                                           TNameCase{"小包.exe", "小包.exe", true}));

TEST(ArchivesErrorTest, DamagedOrMissingZipIsNotValid) {
  TTempDir dir;
  const auto file = dir.Write("a.exe", test::PseudoRandomBytes(100000, 3));
  const auto archive = dir / "a.zip";
  WriteZipArchive(archive, file);
  std::string bytes = ReadWholeFile(archive);
  bytes[bytes.size() / 2] ^= 0x55;
  WriteWholeFile(archive, bytes);
  EXPECT_FALSE(IsValidZipArchive(archive));
  WriteWholeFile(archive, bytes.substr(0, bytes.size() / 2));
  EXPECT_FALSE(IsValidZipArchive(archive));
  EXPECT_FALSE(IsValidZipArchive(dir / "none.zip"));
}

TEST(ArchivesErrorTest, MissingSourceOrFolderThrows) {
  TTempDir dir;
  const auto file = dir.Write("a.exe", "x");
  EXPECT_THROW(WriteZipArchive(dir / "a.zip", dir / "missing.exe"), EPaktonError);
  EXPECT_THROW(WriteCabArchive(dir / "a.cab", dir / "missing.exe"), EArchiveError);
  EXPECT_THROW(WriteZipArchive(dir / "no" / "a.zip", file), EArchiveError);
  EXPECT_THROW(WriteCabArchive(dir / "no" / "a.cab", file), EArchiveError);
  EXPECT_FALSE(std::filesystem::exists(dir / "a.cab"));
}

}  // namespace
}  // namespace pakton
