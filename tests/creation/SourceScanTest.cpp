/*
 * Scans a small real folder tree for source files, first whole folders and then single pieces of
 * user input. Results are collected by appending to the caller's list.
 */
#include "creation/SourceScan.h"

#include <sys/stat.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "WorkingDir.h"

namespace pakton {
namespace {

class SourceScanTest : public ::testing::Test {
protected:
  // The link loop leads back to the top of the tree, so a scan that followed it would not end by
  // itself. The pipe must be left out of the results, but the link to a file belongs in them.
  SourceScanTest() {
    Work.Dir().Write("tree/a.txt", "a");
    Work.Dir().Write("tree/.hidden", "h");
    Work.Dir().Write("tree/sub/b.txt", "b");
    Work.Dir().Write("tree/sub/deeper/c.txt", "c");
    std::filesystem::create_directory_symlink(Work / "tree", Work / "tree/sub/loop");
    std::filesystem::create_symlink(Work / "tree/a.txt", Work / "tree/link.txt");
    ::mkfifo((Work / "tree/fifo").c_str(), 0600);
  }

  // Sorted because the order in which a folder lists its entries is not fixed.
  std::vector<std::string> Relative(std::vector<std::string> files) const {
    for (std::string& file : files)
      file = std::filesystem::path(file).lexically_relative(Work.Dir().Path()).string();
    std::sort(files.begin(), files.end());
    return files;
  }

  test::TWorkingDir Work;
};

TEST_F(SourceScanTest, FlatAndRecursiveNeverFollowingFolderLinks) {
  std::vector<std::string> flat;
  ScanFolder(Work / "tree", false, flat);
  EXPECT_EQ(Relative(flat),
            (std::vector<std::string>{"tree/.hidden", "tree/a.txt", "tree/link.txt"}));

  std::vector<std::string> deep;
  ScanFolder(Work / "tree", true, deep);
  EXPECT_EQ(Relative(deep),
            (std::vector<std::string>{"tree/.hidden", "tree/a.txt", "tree/link.txt",
                                      "tree/sub/b.txt", "tree/sub/deeper/c.txt"}));
}

TEST_F(SourceScanTest, PiecesAreTrimmedResolvedAndUnknownOnesIgnored) {
  std::vector<std::string> sources;
  // The relative pieces are found because the fixture makes its folder the working one. Without
  // recursion tree/sub adds b.txt but not deeper/c.txt, and a file named twice stays in twice.
  for (const char* piece : {" tree/a.txt ", "nothing", "", "tree/sub", " tree/a.txt"})
    AddSourcePiece(piece, false, sources);
  // Looked at before sorting, so it shows that the first piece comes first, with its full path.
  EXPECT_EQ(sources.front(), (Work / "tree/a.txt").string());
  EXPECT_EQ(Relative(sources),
            (std::vector<std::string>{"tree/a.txt", "tree/a.txt", "tree/sub/b.txt"}));
}

}  // namespace
}  // namespace pakton
