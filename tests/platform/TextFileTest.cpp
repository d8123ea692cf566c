/*
 * Checks on small inputs that bytes in several encodings decode to UTF-8 text and that text splits
 * into lines at CRLF, LF or a lone CR.
 */
#include <gtest/gtest.h>

#include "platform/TextFile.h"

namespace pakton {
namespace {

TEST(TextFile, DecodesByMarkThenUtf8ThenWindows1252) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::string Text;
  };
  // Byte 81 has no character in Windows-1252 and becomes U+0081, which is C2 81 in UTF-8. After a
  // mark there is no fallback to another encoding: broken input gives U+FFFD, EF BF BD. Explicit
  // lengths keep the zero bytes inside the UTF-16 literals.
  const TCase cases[] = {
      {"plain ASCII", "abc", "abc"},
      {"UTF-8 without mark", "K\xC3\xA4se", "Käse"},
      {"UTF-8 with mark", "\xEF\xBB\xBFK\xC3\xA4se", "Käse"},
      {"Windows-1252", "K\xE4se \x80", "Käse €"},
      {"Windows-1252 undefined byte kept", "a\x81", "a\xC2\x81"},
      {"UTF-16LE", std::string("\xFF\xFE" "K\0\xE4\0", 6), "Kä"},
      {"UTF-16BE", std::string("\xFE\xFF\0K\0\xE4", 6), "Kä"},
      {"UTF-16LE odd byte", std::string("\xFF\xFE" "K\0x", 5), "K\xEF\xBF\xBD"},
      {"UTF-16LE lone surrogate", std::string("\xFF\xFE\x00\xD8", 4), "\xEF\xBF\xBD"},
      {"UTF-8 mark, broken rest", "\xEF\xBB\xBF\xC3", "\xEF\xBF\xBD"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeText(c.Bytes), c.Text) << c.Name;
}

TEST(TextFile, SplitsAtEveryLineEnd) {
  using TLines = std::vector<std::string>;
  EXPECT_EQ(SplitLines(""), TLines{});
  EXPECT_EQ(SplitLines("a"), TLines{"a"});
  EXPECT_EQ(SplitLines("a\r\n"), TLines{"a"});
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (TLines{"a", "b", "c", "d"}));
  // A line end closes a line and does not open another: "b\n\n" gives "b" and one empty line, not
  // two.
  EXPECT_EQ(SplitLines("a\r\n\r\nb\n\n"), (TLines{"a", "", "b", ""}));
  EXPECT_EQ(SplitLines("\n"), TLines{""});
}

}  // namespace
}  // namespace pakton
