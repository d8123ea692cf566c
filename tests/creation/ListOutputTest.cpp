#include "creation/ListOutput.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace pakton {
namespace {

TEST(SplitJobPasswordsTest, CommasOrBlanksAndQuotedItems) {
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
  EXPECT_TRUE(WriteListLines(file, {"/a/p1.exe           Schlüssel"}, false));
  EXPECT_EQ(ReadWholeFile(file), "/a/p1.exe           Schl\xFCssel\r\n");
  EXPECT_TRUE(WriteListLines(file, {"zwei"}, true));
  EXPECT_EQ(ReadWholeFile(file), "/a/p1.exe           Schl\xFCssel\r\nzwei\r\n");

  // A password outside Windows-1252 turns the whole file into UTF-8, old lines included.
  EXPECT_FALSE(WriteListLines(file, {"ключ"}, true));
  EXPECT_EQ(ReadWholeFile(file),
            "\xEF\xBB\xBF/a/p1.exe           Schlüssel\r\nzwei\r\nключ\r\n");
  EXPECT_FALSE(WriteListLines(file, {"ещё"}, true));
  EXPECT_EQ(ReadWholeFile(file),
            "\xEF\xBB\xBF/a/p1.exe           Schlüssel\r\nzwei\r\nключ\r\nещё\r\n");
  EXPECT_FALSE(WriteListLines(file, {"新"}, false));
  EXPECT_EQ(ReadWholeFile(file), "\xEF\xBB\xBF新\r\n");
}

}  // namespace
}  // namespace pakton
