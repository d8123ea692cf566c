/*
 * Checks conversions between UTF-8, UTF-16 and code points, in round trips and on malformed input,
 * which throws by default and gives replacement characters on request.
 */
#include <gtest/gtest.h>

#include "platform/Unicode.h"

namespace pakton {
namespace {

TEST(Unicode, Utf8AndUtf16RoundTrip) {
  const std::string samples[] = {"", "plain", "äöüß €", "Ελληνικά", "漢字", "😀 and 𝄞"};
  for (const auto& text : samples) {
    EXPECT_TRUE(IsValidUtf8(text));
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
    EXPECT_EQ(CodePointsToUtf8(Utf8ToCodePoints(text)), text);
  }
  // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
  // give DE00.
  EXPECT_EQ(Utf8ToUtf16("😀"), std::u16string(u"\xD83D\xDE00"));
  EXPECT_EQ(CodePointCount("ä😀x"), 3u);
}

TEST(Unicode, MalformedUtf8) {
  const std::string malformed[] = {
      "\xC3",              // truncated
      "\xC0\xAF",          // overlong
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\x80",              // stray continuation
      "\xFF",
  };
  for (const auto& text : malformed) {
    EXPECT_FALSE(IsValidUtf8(text)) << testing::PrintToString(text);
    EXPECT_THROW(Utf8ToUtf16(text), EUnicodeError);
    const auto replaced = Utf8ToCodePoints(text, TInvalidText::itReplace);
    ASSERT_FALSE(replaced.empty());
    // Only the first code point is compared, so the test does not fix how many replacements a
    // broken sequence of several bytes yields.
    EXPECT_EQ(replaced[0], kReplacementChar);
  }
}

TEST(Unicode, UnpairedSurrogates) {
  // A high surrogate at the end, a low one without a high one before it, and two high ones in a
  // row.
  const std::u16string broken[] = {u"a\xD800", u"\xDC00z", u"\xD800\xD800"};
  for (const auto& text : broken) {
    EXPECT_THROW(Utf16ToUtf8(text), EUnicodeError);
    EXPECT_NE(Utf16ToUtf8(text, TInvalidText::itReplace).find("\xEF\xBF\xBD"), std::string::npos);
  }
}

}  // namespace
}  // namespace pakton
