/*
 * Checks the password text helpers: inserting separators between groups, removing dashes, trimming
 * and cutting. Inputs mix ASCII with two- and three-byte UTF-8 characters, so a helper that
 * counted bytes would split a character or cut at the wrong place.
 */
#include <gtest/gtest.h>

#include "passwords/PasswordText.h"
#include "platform/Text.h"

namespace pakton {
namespace {

TEST(PasswordText, GroupWithSeparator) {
  struct TCase {
    std::string Text;
    int Every;
    std::string Grouped;
  };
  const TCase cases[] = {
      {"abcdefghijkl", 4, "abcd-efgh-ijkl"},
      {"abcdefgh", 4, "abcd-efgh"},
      {"abcdefghijkl", 12, "abcdefghijkl"},
      {"abcdefghij", 4, "abcd-efgh-ij"},
      {"abc", 1, "a-b-c"},
      {"", 4, ""},
      {"äöüß€x", 2, "äö-üß-€x"},  // characters, not bytes
      {"abc", 0, "abc"},
  };
  // A group size that reaches the text's end adds no trailing separator: 8 characters in fours
  // give one dash, not two. Size 0 leaves the text whole.
  for (const auto& c : cases)
    EXPECT_EQ(GroupWithSeparator(c.Text, "-", c.Every), c.Grouped) << c.Text << " every " << c.Every;
  EXPECT_EQ(GroupWithSeparator("abcd", " / ", 2), "ab / cd");
}

TEST(PasswordText, StripDashesUndoesGrouping) {
  // Twelve characters in threes become äbc-def-ghi-jkl, and removing the three dashes restores the
  // input.
  EXPECT_EQ(StripDashes(GroupWithSeparator("äbcdefghijkl", "-", 3)), "äbcdefghijkl");
  EXPECT_EQ(StripDashes("--a-b--"), "ab");
}

TEST(PasswordText, TrimAndCutCountCharacters) {
  // Passwords are trimmed of every character up to U+0020, and of nothing else.
  EXPECT_EQ(Trim(" \t\r\n ab c \x01\r\n"), "ab c");
  EXPECT_EQ(Trim(" \n "), "");
  EXPECT_EQ(Trim("\xC2\xA0x\xC2\xA0"), "\xC2\xA0x\xC2\xA0");  // no-break space stays
  EXPECT_EQ(CutToCharacters("ääää", 3), "äää");
  EXPECT_EQ(CutToCharacters("ab", 5), "ab");
  EXPECT_EQ(CutToCharacters("ab", 0), "");
}

}  // namespace
}  // namespace pakton
