// Unpacking archives from elsewhere: the test makes each archive with minizip, including the
// hostile ones, and checks what lands in the target folder and what stays outside it.

#include "archives/ZipExtraction.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <set>

#include "TestSupport.h"

namespace pakton {
namespace {

using test::TTempDir;

// Host 3 (Unix) in the high byte, version 2.0 in the low one. The host tells a reader that the
// upper half of the attributes is a Unix mode.
constexpr unsigned long kUnixZip20 = 0x0314;
// Octal file type and permissions, shifted into the upper 16 bits: 0100000 is a regular file,
// 0120000 a symbolic link.
constexpr unsigned long kUnixFile = 0100644ul << 16, kUnixLink = 0120777ul << 16;

// The defaults let a case give just a name. For a link entry, Contents is the path the link points
// to.
struct TEntry {
  std::string Name;
  std::string Contents = "theme";
  unsigned long Attributes = kUnixFile;
};

// Stores names exactly as given, "../x" included. A failed ASSERT leaves only this function, not
// the calling test.
void MakeZip(const std::filesystem::path& path, const std::vector<TEntry>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const TEntry& entry : entries) {
    zip_fileinfo info{};
    info.external_fa = entry.Attributes;
    // Negative window bits make raw deflate data without a zlib header, which is what ZIP stores.
    ASSERT_EQ(zipOpenNewFileInZip4_64(zip, entry.Name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      Z_DEFLATED, 1, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                      nullptr, 0, kUnixZip20, 0, 0),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, entry.Contents.data(), static_cast<unsigned>(entry.Contents.size())),
              ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// Everything below root, as relative names, links shown with a trailing "@".
std::set<std::string> Listing(const std::filesystem::path& root) {
  // The iterator does not descend into linked folders, so a link to a folder appears as one name
  // with "@" and nothing behind it is listed.
  std::set<std::string> names;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root))
    names.insert(item.path().lexically_relative(root).string() + (item.is_symlink() ? "@" : ""));
  return names;
}

// One archive and its outcome. Expected is the full listing, so files left over from a failed
// extraction fail the case as well.
struct TExtractCase {
  const char* Label;
  std::vector<TEntry> Entries;
  bool Succeeds;
  std::set<std::string> Expected;  // the themes folder afterwards
};

// GoogleTest finds this function by its name and prints the label for a case instead of its raw
// bytes.
void PrintTo(const TExtractCase& c, std::ostream* os) { *os << c.Label; }

class ZipExtractionTest : public ::testing::TestWithParam<TExtractCase> {
protected:
  void SetUp() override {
    std::filesystem::create_directories(Themes);
    std::filesystem::create_directories(Outside);
    Dir.Write("outside/secret", "keep");
    // A theme name that already stands as a link to a file outside.
    std::filesystem::create_symlink(Outside / "secret", Themes / "Linked.tsd");
    // A folder name that is a link to a folder outside.
    std::filesystem::create_directory_symlink(Outside, Themes / "Elsewhere");
  }

  // Must stay ahead of Themes and Outside, which are initialised from it in order of declaration.
  TTempDir Dir;
  const std::filesystem::path Themes = Dir / "base/themes";
  const std::filesystem::path Outside = Dir / "outside";
  // Small enough to be exceeded narrowly: one entry of 1001 bytes, three of 900 that make 2700
  // together, or five entries. GoodPack has exactly four, its folder included.
  const TZipExtractLimits Limits{.MaxEntrySize = 1000, .MaxTotalSize = 2500, .MaxEntries = 4};
};

// The themes folder as SetUp leaves it, and as it must look again after a refused archive.
const std::set<std::string> kUntouched = {"Linked.tsd@", "Elsewhere@"};

TEST_P(ZipExtractionTest, WritesOnlyRegularFilesBelowTheTarget) {
  const TExtractCase& c = GetParam();
  // Lies beside base and outside, so it does not appear in the listings below.
  const auto archive = Dir / "pack.zip";
  MakeZip(archive, c.Entries);
  if (c.Succeeds) EXPECT_NO_THROW(ExtractZipArchive(archive, Themes, Limits));
  else EXPECT_THROW(ExtractZipArchive(archive, Themes, Limits), EArchiveError);
  EXPECT_EQ(Listing(Themes), c.Expected);
  EXPECT_EQ(Listing(Outside), std::set<std::string>{"secret"});
  // The listing alone would miss a write through the Linked.tsd link, which changes the contents
  // but no name.
  EXPECT_EQ(ReadWholeFile(Outside / "secret"), "keep");
  std::set<std::string> base = {"themes"};
  for (const auto& name : c.Expected) base.insert("themes/" + name);
  // Covers the parent of the target, where "../x" would land.
  EXPECT_EQ(Listing(Dir / "base"), base);
}

std::set<std::string> With(std::initializer_list<std::string> names) {
  std::set<std::string> all = kUntouched;
  all.insert(names);
  return all;
}

// ParentName and EntryOverLimit put a good entry first: it must not remain when a later one is
// refused. LinkAtTarget succeeds by replacing the link itself, so "Linked.tsd" loses its "@" and
// the file outside keeps its contents. A linked folder within the path is refused instead.
INSTANTIATE_TEST_SUITE_P(
    Archives, ZipExtractionTest,
    ::testing::Values(
        TExtractCase{"GoodPack",
                     {{"Blau.tsd"}, {"Blau.jpg"}, {"Pro/", "", 040755ul << 16}, {"Pro/Rot.tsd"}},
                     true,
                     With({"Blau.tsd", "Blau.jpg", "Pro", "Pro/Rot.tsd"})},
        TExtractCase{"ParentName", {{"Blau.tsd"}, {"../x"}}, false, kUntouched},
        TExtractCase{"AbsoluteName", {{"/abs"}}, false, kUntouched},
        TExtractCase{"DriveName", {{"C:\\x"}}, false, kUntouched},
        TExtractCase{"BackslashParents", {{"a\\..\\..\\x"}}, false, kUntouched},
        TExtractCase{"SymlinkEntry", {{"Link.tsd", "/etc/passwd", kUnixLink}}, false, kUntouched},
        TExtractCase{"LinkAtTarget", {{"Linked.tsd", "new"}}, true,
                     {"Linked.tsd", "Elsewhere@"}},
        TExtractCase{"LinkedFolderOnTheWay", {{"Elsewhere/x.tsd"}}, false, kUntouched},
        TExtractCase{"EntryOverLimit", {{"Blau.tsd"}, {"Big.tsd", std::string(1001, 'b')}}, false, kUntouched},
        TExtractCase{"TotalOverLimit",
                     {{"a", std::string(900, 'a')}, {"b", std::string(900, 'b')}, {"c", std::string(900, 'c')}},
                     false,
                     kUntouched},
        TExtractCase{"TooManyEntries", {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}}, false, kUntouched}),
    [](const ::testing::TestParamInfo<TExtractCase>& item) { return std::string(item.param.Label); });

TEST(ZipExtraction, ReplacesFilesWithReadableCopiesAndLeavesNoTemporaries) {
  TTempDir dir;
  const auto archive = dir / "pack.zip";
  dir.Write("themes/Blau.tsd", "old");
  ::chmod((dir / "themes/Blau.tsd").c_str(), 0600);
  MakeZip(archive, {{"Blau.tsd", "new"}, {"Pro/Rot.tsd", "red"}});
  ExtractZipArchive(archive, dir / "themes");
  // The second run meets its own files and an existing Pro folder, and must replace the files
  // without an error.
  ExtractZipArchive(archive, dir / "themes");  // a second install of the same pack
  EXPECT_EQ(ReadWholeFile(dir / "themes/Blau.tsd"), "new");
  EXPECT_EQ(ReadWholeFile(dir / "themes/Pro/Rot.tsd"), "red");
  // The exact listing would also show a temporary file left beside the themes.
  EXPECT_EQ(Listing(dir / "themes"), (std::set<std::string>{"Blau.tsd", "Pro", "Pro/Rot.tsd"}));
  struct stat status {};
  ASSERT_EQ(::stat((dir / "themes/Blau.tsd").c_str(), &status), 0);
  // The replaced file had mode 0600; its successor must not inherit that.
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST(ZipExtraction, DamagedOrMissingArchivesFail) {
  TTempDir dir;
  std::filesystem::create_directory(dir / "themes");
  // A web page saved under the name of an archive.
  dir.Write("page.zip", "<html><body>Not found</body></html>");
  EXPECT_THROW(ExtractZipArchive(dir / "page.zip", dir / "themes"), EArchiveError);
  EXPECT_THROW(ExtractZipArchive(dir / "none.zip", dir / "themes"), EArchiveError);
  MakeZip(dir / "pack.zip", {{"Blau.tsd", std::string(5000, 'x')}});
  std::string bytes = ReadWholeFile(dir / "pack.zip");
  // The local header takes 30 bytes and the name "Blau.tsd" 8, so the data starts at offset 38.
  bytes[40] ^= 0x55;  // inside the compressed data
  WriteWholeFile(dir / "bad.zip", bytes);
  EXPECT_THROW(ExtractZipArchive(dir / "bad.zip", dir / "themes"), EArchiveError);
  // None of the three failures may leave a file, not even a partly unpacked one.
  EXPECT_TRUE(std::filesystem::is_empty(dir / "themes"));
}

}  // namespace
}  // namespace pakton
