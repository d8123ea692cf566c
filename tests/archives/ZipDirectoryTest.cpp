/*
 * Checks how entry names are read from a ZIP directory: first the decoding of single raw names,
 * then the listing of whole archives. The listing tests build one archive of three entries, take
 * its bytes, and damage or extend a copy of them in memory. A reader callback serves those bytes
 * to the lister, and a handler collects the names until it returns false. The entries in
 * MakeArchive and the names in FExpected belong together and must be changed together.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "TestSupport.h"
#include "ZipFixture.h"
#include "archives/ZipDirectory.h"
#include "platform/Files.h"

namespace pakton {
namespace {

constexpr uint16_t kUtf8Flag = 1 << 11;

// The high byte of VersionMadeBy is the host system, the low byte the version times ten: 0x0B32 is
// host 11 (NTFS), version 5.0.
struct TNameCase {
  const char* Label;
  std::string Raw;
  uint16_t VersionMadeBy;
  uint16_t Flags;
  std::string Expected;
};

class ZipNameTest : public testing::TestWithParam<TNameCase> {};

TEST_P(ZipNameTest, DecodesByHostAndFlags) {
  const TNameCase& c = GetParam();
  EXPECT_EQ(DecodeZipName(c.Raw, c.VersionMadeBy, c.Flags), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZipNameTest,
    testing::Values(
        // 0x81 is "ü" in code page 850 and undefined in Windows-1252 (it stays U+0081).
        TNameCase{"MsDos", "\x81" "ber.txt", 0x0014, 0, "\xC3\xBC" "ber.txt"},
        TNameCase{"Hpfs", "\x81" "ber.txt", 0x0614, 0, "\xC3\xBC" "ber.txt"},
        TNameCase{"Ntfs50", "\x81" "ber.txt", 0x0B32, 0, "\xC3\xBC" "ber.txt"},
        TNameCase{"Ntfs20", "\x81" "ber.txt", 0x0B14, 0, "\xC2\x81" "ber.txt"},
        TNameCase{"Unix", "\xFC" "ber.txt", 0x0314, 0, "\xC3\xBC" "ber.txt"},
        TNameCase{"Unix1252Euro", "\x80.txt", 0x0314, 0, "\xE2\x82\xAC.txt"},
        TNameCase{"Utf8Flag", "\xC3\xBC" "ber.txt", 0x0314, kUtf8Flag, "\xC3\xBC" "ber.txt"},
        TNameCase{"Utf8FlagButNotUtf8", "\xFC" "ber.txt", 0x0314, kUtf8Flag, "\xC3\xBC" "ber.txt"},
        TNameCase{"Folders", "a/b\\c.txt", 0x0014, 0, "a\\b\\c.txt"}),
    [](const auto& c) { return std::string(c.param.Label); });

// Holds a reference to bytes, which must outlive the reader. A read across the end is shortened:
// 20 bytes asked for at offset 90 of 100 return 10, and at or past the end 0.
TZipReadAt MemoryReader(const std::string& bytes) {
  return [&bytes](uint64_t offset, void* buffer, size_t count) -> size_t {
    if (offset >= bytes.size()) return 0;
    const size_t n = std::min<uint64_t>(count, bytes.size() - offset);
    std::memcpy(buffer, bytes.data() + offset, n);
    return n;
  };
}

class ZipListTest : public testing::Test {
protected:
  std::vector<std::string> ListBytes(const std::string& bytes) {
    std::vector<std::string> names;
    ListZipEntryNames(bytes.size(), MemoryReader(bytes), [&](const std::string& name) {
      names.push_back(name);
      return true;
    });
    return names;
  }

  // Writes a.zip into the test's folder and returns its bytes. The second entry claims an MS-DOS
  // host, so its 0x81 becomes "ü"; the others claim Unix.
  std::string MakeArchive(const std::string& comment = {}) {
    return test::WriteZip(FDir / "a.zip",
                          {{"docs/readme.txt", 0x0314}, {"\x81.txt", 0x0014}, {"top.txt", 0x0314}},
                          comment);
  }

  const std::vector<std::string> FExpected{"docs\\readme.txt", "\xC3\xBC.txt", "top.txt"};
  test::TTempDir FDir;
};

TEST_F(ZipListTest, ListsEveryEntryInOrder) {
  EXPECT_EQ(ListBytes(MakeArchive()), FExpected);
  std::vector<std::string> fromFile;
  // Reads the a.zip that the MakeArchive call above left in the folder.
  ListZipFileEntryNames((FDir / "a.zip").string(), [&](const std::string& name) {
    fromFile.push_back(name);
    return true;
  });
  EXPECT_EQ(fromFile, FExpected);
}

TEST_F(ZipListTest, FindsTheEndRecordBehindAComment) {
  EXPECT_EQ(ListBytes(MakeArchive(std::string(1000, 'c'))), FExpected);
}

TEST_F(ZipListTest, ListsAnArchiveWithDataInFront) {
  // The offsets stored in the archive are now 5000 too low, so they cannot be used as file
  // positions unadjusted.
  EXPECT_EQ(ListBytes(test::PseudoRandomBytes(5000, 7) + MakeArchive()), FExpected);
}

TEST_F(ZipListTest, StopsWhenTheHandlerSaysSo) {
  const std::string bytes = MakeArchive();
  int calls = 0;
  ListZipEntryNames(bytes.size(), MemoryReader(bytes),
                    [&](const std::string&) { return ++calls < 2; });
  // The second call returns false, so the third entry is never reported.
  EXPECT_EQ(calls, 2);
}

// Damage ends the listing where it starts; entries before it are still listed.
TEST_F(ZipListTest, DamageEndsTheListingQuietly) {
  const std::string good = MakeArchive();
  const size_t end = good.rfind("PK\x05\x06");
  ASSERT_NE(end, std::string::npos);
  uint32_t directorySize;
  std::memcpy(&directorySize, good.data() + end + 12, 4);
  // The end record holds the directory's size at offset 12, and the directory ends where the
  // record begins.
  const size_t directory = end - directorySize;
  // Starting 4 bytes in skips the signature of the first header.
  const size_t secondHeader = good.find("PK\x01\x02", directory + 4);
  ASSERT_NE(secondHeader, std::string::npos);

  std::string badSignature = good;
  badSignature[secondHeader + 3] = 9;
  EXPECT_EQ(ListBytes(badSignature), std::vector<std::string>{FExpected[0]});

  std::string multiDisk = good;
  // Offset 4 is the number of this disk; anything but 0 means a split archive.
  multiDisk[end + 4] = 1;
  EXPECT_TRUE(ListBytes(multiDisk).empty());

  std::string oversizedDirectory = good;
  // The top byte of the little-endian directory size: the size becomes at least 0x7F000000, far
  // more than the archive holds.
  oversizedDirectory[end + 15] = '\x7F';
  EXPECT_TRUE(ListBytes(oversizedDirectory).empty());

  // A name running past the directory's end is a header that cannot be read whole.
  std::string longName = good;
  // Bytes 28 and 29 of a directory header are the name length, here 65535.
  longName[secondHeader + 28] = '\xFF';
  longName[secondHeader + 29] = '\xFF';
  EXPECT_EQ(ListBytes(longName), std::vector<std::string>{FExpected[0]});
  // Without a comment the end record has 22 bytes, so cutting 30 removes it whole.
  EXPECT_EQ(ListBytes(good.substr(0, good.size() - 30)), std::vector<std::string>{});

  EXPECT_TRUE(ListBytes("").empty());
  EXPECT_TRUE(ListBytes(test::PseudoRandomBytes(100000, 3)).empty());
}

TEST_F(ZipListTest, AFileThatIsNoRegularFileListsNothing) {
  int calls = 0;
  // The comma expression counts the call and returns true, so the listing would go on if there
  // were entries.
  const auto count = [&](const std::string&) { return ++calls, true; };
  ListZipFileEntryNames((FDir / "missing.zip").string(), count);
  ListZipFileEntryNames(FDir.Path().string(), count);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace pakton
