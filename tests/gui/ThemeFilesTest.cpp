/*
 * Checks how a theme's pictures are found by name beside it and how they are deleted with it. Each
 * test starts from the same eight small files, whose names differ in case, stem or last extension,
 * so the folder must be on a case-sensitive file system. The deletion tests pass in a remover that
 * fails for one chosen file, then compare the reported result with what is left in the folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "TestSupport.h"
#include "gui/ThemeFiles.h"

namespace pakton {
namespace {

// Returns a set because a directory is listed in no particular order.
std::set<std::string> FilesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

class ThemeFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* name : {"Ozean.tsd", "Ozean.JPG", "Ozean.jpg", "Ozean.Bmp", "Ozeanblau.jpg",
                             "ozean.jpg", "Ozean.jpg.txt", "Wald.tsd"})
      Dir.Write(name, name);
  }
  test::TTempDir Dir;
};

TEST_F(ThemeFilesTest, PicturesAreFoundWhateverTheCaseOfTheirExtension) {
  const auto theme = Dir / "Ozean.tsd";
  // Plain byte order would put "JPG" before "jpg"; the spelling asked for comes first instead.
  EXPECT_EQ(SiblingFiles(theme, ".jpg"), (std::vector{Dir / "Ozean.jpg", Dir / "Ozean.JPG"}));
  EXPECT_EQ(FindSibling(theme, ".jpg"), Dir / "Ozean.jpg");  // the exact spelling first
  EXPECT_EQ(FindSibling(theme, ".bmp"), Dir / "Ozean.Bmp");
  EXPECT_FALSE(FindSibling(Dir / "Wald.tsd", ".jpg"));
  // A folder that does not exist gives no result, just like a missing picture.
  EXPECT_FALSE(FindSibling(Dir / "missing" / "Wald.tsd", ".jpg"));
}

TEST_F(ThemeFilesTest, DeletingATakesItsPicturesAlongAlsoWhenReadOnly) {
  ::chmod((Dir / "Ozean.tsd").c_str(), 0444);
  const TThemeDeletion deletion = DeleteThemeFiles(Dir / "Ozean.tsd");
  EXPECT_TRUE(deletion.ThemeRemoved);
  EXPECT_TRUE(deletion.Failed.empty());
  // Four of the eight files go. The others stay because their stem is longer, differs in case, or
  // ends in another extension.
  EXPECT_EQ(FilesIn(Dir.Path()), (std::set<std::string>{"Ozeanblau.jpg", "ozean.jpg", "Ozean.jpg.txt", "Wald.tsd"}));
}

TEST_F(ThemeFilesTest, AThemeThatStaysKeepsItsPictures) {
  const auto failing = [this](const std::filesystem::path& file) {
    return file == Dir / "Ozean.tsd" ? std::make_error_code(std::errc::operation_not_permitted) : RemoveFile(file);
  };
  const TThemeDeletion deletion = DeleteThemeFiles(Dir / "Ozean.tsd", failing);
  EXPECT_FALSE(deletion.ThemeRemoved);
  EXPECT_EQ(deletion.Failed, std::vector{Dir / "Ozean.tsd"});
  // All eight files remain, so no picture may be removed before the theme itself is gone.
  EXPECT_EQ(FilesIn(Dir.Path()).size(), 8u);
}

TEST_F(ThemeFilesTest, PicturesThatStayAreReported) {
  const auto failing = [this](const std::filesystem::path& file) {
    return file == Dir / "Ozean.JPG" ? std::make_error_code(std::errc::permission_denied) : RemoveFile(file);
  };
  const TThemeDeletion deletion = DeleteThemeFiles(Dir / "Ozean.tsd", failing);
  EXPECT_TRUE(deletion.ThemeRemoved);
  EXPECT_EQ(deletion.Failed, std::vector{Dir / "Ozean.JPG"});
  EXPECT_TRUE(FilesIn(Dir.Path()).contains("Ozean.JPG"));
  // One picture that fails does not stop the removal of the others.
  EXPECT_FALSE(FilesIn(Dir.Path()).contains("Ozean.Bmp"));
}

}  // namespace
}  // namespace pakton
