/*
 * Checks the small text files that hand a list of paths to the program: their exact bytes and
 * permissions, what a reader accepts, and which of them count as the program's own. Reading
 * answers with no value for whatever is not a selection file, and ownership is judged separately
 * from content, because own files get removed after reading.
 */
#include "creation/SelectionFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace pakton {
namespace {

using TPaths = std::vector<std::string>;

TEST(SelectionFileTest, WrittenWithMarkHeaderAndCrLfPrivateAndReadBack) {
  test::TTempDir folder;
  const TPaths paths = {"/home/ann/Verträge 2024/a b.pdf", "/home/ann/-lead", "/srv/ordner"};
  const auto file = WriteSelectionFile(paths, folder.Path());
  EXPECT_TRUE(file.filename().string().starts_with("VLS"));
  EXPECT_EQ(file.parent_path(), folder.Path());
  EXPECT_EQ(ReadWholeFile(file),
            "\xEF\xBB\xBFPakton 4\r\n/home/ann/Verträge 2024/a b.pdf\r\n/home/ann/-lead\r\n/srv/ordner\r\n");
  struct stat info{};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The mask strips the file type bits; what remains must let the owner alone read and write,
  // since the paths are private.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadSelectionFile(file), paths);
  EXPECT_TRUE(IsOwnSelectionFile(file, folder.Path()));
}

TEST(SelectionFileTest, WhatCountsAsASelectionFile) {
  // Paths without a value means that the content must be refused, which differs from an empty
  // list.
  struct TCase {
    const char* Name;
    std::string Content;
    std::optional<TPaths> Paths;
  };
  // The header must be the whole first line, in any letter case, and at least one path has to
  // follow. The last content is built with its length, 14 bytes, because its zero bytes would
  // otherwise end the string early.
  const TCase cases[] = {
      {"header in other letter case, no mark", "PAKTON 4\r\n/a\r\n", TPaths{"/a"}},
      {"lines ended by LF only", "\xEF\xBB\xBFPakton 4\n/a\n/b", TPaths{"/a", "/b"}},
      {"empty lines skipped", "Pakton 4\r\n\r\n/a\r\n\r\n", TPaths{"/a"}},
      {"blanks in names kept", "Pakton 4\r\n /a \r\n", TPaths{" /a "}},
      {"header alone is one line", "Pakton 4\r\n", std::nullopt},
      {"other first line", "Pakton 5\r\n/a\r\n", std::nullopt},
      {"header with a blank behind", "Pakton 4 \r\n/a\r\n", std::nullopt},
      {"empty file", "", std::nullopt},
      {"a theme or any other file", std::string("\x02\x04\0\0Pakton 4\r\n", 14), std::nullopt},
  };
  test::TTempDir folder;
  for (const TCase& c : cases)
    EXPECT_EQ(ReadSelectionFile(folder.Write("file", c.Content)), c.Paths) << c.Name;
  EXPECT_EQ(ReadSelectionFile(folder / "missing"), std::nullopt);
  EXPECT_EQ(ReadSelectionFile(folder.Path()), std::nullopt);
  ::mkfifo((folder / "fifo").c_str(), 0600);
  // Opening a pipe for reading would block until a writer came, and here none ever does.
  EXPECT_EQ(ReadSelectionFile(folder / "fifo"), std::nullopt) << "a pipe is never opened";
}

// Only the files the menu entry made are removed after reading; a user's list that happens
// to start with the header stays.
TEST(SelectionFileTest, OnlyOurOwnFilesAreOurs) {
  test::TTempDir temp, elsewhere;
  const std::string text = SelectionFileText({"/a"});
  // This one meets every condition: the VLS prefix, a place directly in the folder, a regular
  // file, the user's own. The checks below break one condition at a time.
  const auto ours = temp.Write("VLSabc123", text);
  EXPECT_TRUE(IsOwnSelectionFile(ours, temp.Path()));
  EXPECT_FALSE(IsOwnSelectionFile(temp.Write("liste.txt", text), temp.Path())) << "other name";
  EXPECT_FALSE(IsOwnSelectionFile(elsewhere.Write("VLSabc123", text), temp.Path())) << "other folder";
  EXPECT_FALSE(IsOwnSelectionFile(temp.Write("sub/VLSabc123", text), temp.Path())) << "below the folder";
  std::filesystem::create_symlink(elsewhere / "VLSabc123", temp / "VLSlink");
  EXPECT_FALSE(IsOwnSelectionFile(temp / "VLSlink", temp.Path())) << "a link";
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  // The same file was accepted above, so the changed owner is the sole reason for refusing it now.
  ASSERT_EQ(::chown(ours.c_str(), 65534, 65534), 0);
  EXPECT_FALSE(IsOwnSelectionFile(ours, temp.Path())) << "another user's";
}

}  // namespace
}  // namespace pakton
