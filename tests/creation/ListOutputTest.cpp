/*
 * Checks how password text is split into items, how list files are encoded, and that a failed
 * close is not taken for success. The encoding test is one chain: each write builds on the file
 * the previous one left, so the order of its steps matters.
 */
#include "creation/ListOutput.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "FileCallFaults.h"
#include "TestSupport.h"
#include "creation/SelectionFile.h"

namespace pakton {
namespace {

TEST(SplitJobPasswordsTest, CommasOrBlanksAndQuotedItems) {
  // A comma separates even when nothing stands beside it, so "a,,b" and "a," give empty items,
  // while blanks alone give none. Inside quotes both are plain text, and a doubled quote stands
  // for one.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"one two", {"one", "two"}},
      {"one,two", {"one", "two"}},
      {" a , b ,c ", {"a", "b", "c"}},
      {"\"mit Blank\",\"a,b\" x", {"mit Blank", "a,b", "x"}},
      {"\"sagt \"\"hallo\"\"\"", {"sagt \"hallo\""}},
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a", ""}},
      {"", {}},
      {"   ", {}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(SplitJobPasswords(text), expected) << text;
}

TEST(WriteListLinesTest, AnsiWhenPossibleUtf8WithMarkOtherwise) {
  test::TTempDir dir;
  const auto file = dir / "list.pll";
  // The last argument chooses between appending (true) and starting afresh (false). The result is
  // true while the file is in Windows-1252, where ü is the single byte FC, and false once it is
  // UTF-8.
  EXPECT_TRUE(WriteListLines(file, test::Secrets({"/a/p1.exe           Schlüssel"}), false));
  EXPECT_EQ(ReadWholeFile(file), "/a/p1.exe           Schl\xFCssel\r\n");
  EXPECT_TRUE(WriteListLines(file, test::Secrets({"zwei"}), true));
  EXPECT_EQ(ReadWholeFile(file), "/a/p1.exe           Schl\xFCssel\r\nzwei\r\n");

  // A password outside Windows-1252 turns the whole file into UTF-8, old lines included.
  EXPECT_FALSE(WriteListLines(file, test::Secrets({"ключ"}), true));
  EXPECT_EQ(ReadWholeFile(file),
            "\xEF\xBB\xBF/a/p1.exe           Schlüssel\r\nzwei\r\nключ\r\n");
  EXPECT_FALSE(WriteListLines(file, test::Secrets({"ещё"}), true));
  EXPECT_EQ(ReadWholeFile(file),
            "\xEF\xBB\xBF/a/p1.exe           Schlüssel\r\nzwei\r\nключ\r\nещё\r\n");
  // Starting afresh drops the old lines; the mark is there because the new text needs it.
  EXPECT_FALSE(WriteListLines(file, test::Secrets({"新"}), false));
  EXPECT_EQ(ReadWholeFile(file), "\xEF\xBB\xBF新\r\n");
}

// A close that fails can mean lost data; the outputs of a run must report it.
TEST(WriteListLinesTest, AFailedCloseIsAWriteFailure) {
  test::TTempDir dir;
  for (const std::string line : {"ansi", "\xE6\x97\xA5\xE6\x9C\xAC"}) {  // the second needs UTF-8
    const test::TFileCallFault fault(test::TFileCall::fcClose, "list.pll", EIO);
    EXPECT_ANY_THROW(WriteListLines(dir / "list.pll", test::Secrets({line}), false)) << line;
    EXPECT_EQ(fault.Failed(), 1) << line;
  }
  // A selection file's name is not known beforehand, so the fault is matched by the folder's name,
  // which is part of its path.
  const test::TFileCallFault fault(test::TFileCall::fcClose, dir.Path().filename().string(), EIO);
  EXPECT_ANY_THROW(WriteSelectionFile({"/a"}, dir.Path()));
  EXPECT_EQ(fault.Failed(), 1);
  // The one entry is list.pll from the loop above; the selection file whose close failed must be
  // gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "only list.pll";
}

}  // namespace
}  // namespace pakton
