// Archives are checked by the tools a recipient would use, not by the code that made them.

#include "archives/Archives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestSupport.h"

namespace pakton {
namespace {

using test::TTempDir;

// One file name for both writers: Name is what the test creates on disk, and Utf8Flag says whether
// the ZIP header has to mark the name as UTF-8.
struct TNameCase {
  const char* Name;
  const char* StoredName;  // bytes of the name in the ZIP header
  bool Utf8Flag;
};

class ArchivesTest : public ::testing::TestWithParam<TNameCase> {
protected:
  TTempDir Dir;
  // 500,000 bytes in two parts: the random part hardly shrinks, the run of 'a' shrinks to almost
  // nothing, so one file takes the compressors through both extremes.
  const std::string Contents = test::PseudoRandomBytes(300000, 7) + std::string(200000, 'a');
};

TEST_P(ArchivesTest, ZipHoldsTheFileUnderItsNameAndPassesUnzip) {
  const auto file = Dir.Write(GetParam().Name, Contents);
  const auto archive = Dir / "out.zip";
  // The header checks below read from offset 0, so they also fail if the new archive were appended
  // to this older file.
  Dir.Write("out.zip", "an older file that must go");
  WriteZipArchive(archive, file);

  EXPECT_TRUE(IsValidZipArchive(archive));
  const auto tested = RunProcess({"unzip", "-t", archive.string()});
  EXPECT_EQ(tested.ExitCode, 0) << tested.Out << tested.Err;
  // Local header: general purpose flags at offset 6, name length at 26, name at 30.
  const std::string bytes = ReadWholeFile(archive);
  // The length is little-endian. "Päckchen.exe" has 13 bytes in UTF-8, so the two bytes are 13 and
  // 0. The casts matter where char is signed: a byte of 0x80 or more would otherwise widen to a
  // negative number and spoil the result.
  const size_t nameLength = static_cast<uint8_t>(bytes[26]) | static_cast<uint8_t>(bytes[27]) << 8;
  EXPECT_EQ(bytes.substr(30, nameLength), GetParam().StoredName);
  // The flags are a little-endian 16-bit word at offset 6. The UTF-8 mark is bit 11, 0x0800, which
  // is 0x08 in the high byte at offset 7.
  EXPECT_EQ((bytes[7] & 0x08) != 0, GetParam().Utf8Flag);
  const auto extracted = RunProcess({"unzip", "-p", archive.string()});
  // Compared inside EXPECT_TRUE, so a mismatch does not print two strings of half a megabyte.
  EXPECT_TRUE(extracted.Out == Contents);
}

TEST_P(ArchivesTest, CabHoldsTheFileUnderItsNameAndPassesCabextract) {
  const auto file = Dir.Write(GetParam().Name, Contents);
  const auto archive = Dir / "out.cab";
  WriteCabArchive(archive, file);

  const auto tested = RunProcess({"cabextract", "-t", archive.string()});
  EXPECT_EQ(tested.ExitCode, 0) << tested.Out << tested.Err;
  // The test run prints the name of each file it checks, so finding the name there shows that
  // cabextract decoded it from the cabinet correctly.
  EXPECT_NE(tested.Out.find(GetParam().Name), std::string::npos) << tested.Out;
  const auto extracted = RunProcess({"cabextract", "-p", archive.string()});
  EXPECT_TRUE(extracted.Out == Contents);
}

// The ASCII name must leave the UTF-8 flag clear, the other three must set it. They cover two-byte
// characters (ä, ñ, ½) and three-byte ones (小包, six bytes before ".exe").
INSTANTIATE_TEST_SUITE_P(Names, ArchivesTest,
                         ::testing::Values(TNameCase{"paket1.exe", "paket1.exe", false},
                                           TNameCase{"Päckchen.exe", "Päckchen.exe", true},
                                           TNameCase{"Señal ½.exe", "Señal ½.exe", true},
                                           TNameCase{"小包.exe", "小包.exe", true}));

// unzip converts names to the locale's character set, so it runs under a UTF-8 one.
TProcessOptions Utf8Locale() { return {.Environment = {{"LC_ALL", "C.UTF-8"}}}; }

// What two readers that did not make the archive see in its only entry.
struct TEntryView {
  std::string ZipInfo;  // unzip -Z: "-rwxr-xr-x  4.5 unx ..."
  std::string Python;   // create_system, mode in octal, flag bits, name
};

TEntryView ViewOf(const std::filesystem::path& archive) {
  const auto info = RunProcess({"unzip", "-Z", archive.string()}, Utf8Locale());
  EXPECT_EQ(info.ExitCode, 0) << info.Err;
  // The upper 16 bits of the external attributes hold the Unix mode. The script writes encoded
  // bytes to stdout.buffer, so its output does not depend on the locale. Python reads a name
  // without the UTF-8 flag as code page 437, so a missing flag shows up as a changed name.
  const auto python = RunProcess(
      {"python3", "-c",
       "import sys, zipfile\n"
       "e = zipfile.ZipFile(sys.argv[1]).infolist()[0]\n"
       "sys.stdout.buffer.write(('%d %o %d ' % (e.create_system, e.external_attr >> 16, e.flag_bits & 0x800))"
       ".encode() + e.filename.encode('utf-8'))",
       archive.string()});
  EXPECT_EQ(python.ExitCode, 0) << python.Err;
  return {info.Out, python.Out};
}

// A package comes out of the archive as a program under its own name; other files do not.
TEST_P(ArchivesTest, ZipKeepsTheModeAndTheNameForEveryReader) {
  for (const bool program : {true, false}) {
    const TTempDir dir;
    const auto file = dir.Write(GetParam().Name, "#!/bin/sh\necho gestartet\n");
    // The mode has to be set before the archive is written, since it is the mode of the source
    // file that the archive must carry.
    std::filesystem::permissions(file, program ? std::filesystem::perms(0755) : std::filesystem::perms(0644));
    const auto archive = dir / "out.zip";
    WriteZipArchive(archive, file);

    const std::string mode = program ? "755" : "644";
    const TEntryView view = ViewOf(archive);
    EXPECT_NE(view.ZipInfo.find(program ? "-rwxr-xr-x" : "-rw-r--r--"), std::string::npos) << view.ZipInfo;
    EXPECT_NE(view.ZipInfo.find(" unx "), std::string::npos) << view.ZipInfo;
    // System 3 is Unix, 100 is the octal file type of a regular file, and 2048 is flag bit 11. A
    // program paket1.exe gives "3 100755 0 paket1.exe".
    EXPECT_EQ(view.Python, "3 100" + mode + (GetParam().Utf8Flag ? " 2048 " : " 0 ") + GetParam().Name);

    const auto unzipped = RunProcess({"unzip", "-q", archive.string(), "-d", (dir / "x").string()}, Utf8Locale());
    ASSERT_EQ(unzipped.ExitCode, 0) << unzipped.Err;
    struct stat status {};
    // An exact match of the unpacked name is needed here; the mode check after it would have
    // nothing to read otherwise.
    ASSERT_EQ(::stat((dir / "x" / GetParam().Name).c_str(), &status), 0) << GetParam().Name;
    EXPECT_EQ(status.st_mode & 0777, program ? 0755u : 0644u);
    if (program) {
      EXPECT_EQ(RunProcess({(dir / "x" / GetParam().Name).string()}).Out, "gestartet\n");
    }
  }
}

TEST(ArchivesErrorTest, DamagedOrMissingZipIsNotValid) {
  TTempDir dir;
  const auto file = dir.Write("a.exe", test::PseudoRandomBytes(100000, 3));
  const auto archive = dir / "a.zip";
  WriteZipArchive(archive, file);
  std::string bytes = ReadWholeFile(archive);
  // Random data does not compress, so the middle of the archive lies in the file's data: the
  // directory stays intact and only a check of the contents can notice the flipped bits.
  bytes[bytes.size() / 2] ^= 0x55;
  WriteWholeFile(archive, bytes);
  EXPECT_FALSE(IsValidZipArchive(archive));
  // Half an archive has lost the directory at its end.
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
  // The failed call with the missing source must not leave a cabinet behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "a.cab"));
}

}  // namespace
}  // namespace pakton
