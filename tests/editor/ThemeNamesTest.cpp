// Theme names become file names here and on the other platform.

#include <gtest/gtest.h>

#include <string>

#include "editor/ThemeNames.h"

namespace pakton {
namespace {

// Name is a std::string and not a C string because one case has a zero byte in the middle, which
// has to reach CheckThemeName.
struct TNameCase {
  std::string Name;
  TThemeNameProblem Problem;
};

class ThemeNames : public ::testing::TestWithParam<TNameCase> {};

TEST_P(ThemeNames, AreCheckedAsFileNames) {
  EXPECT_EQ(CheckThemeName(GetParam().Name), GetParam().Problem) << GetParam().Name;
  // Ties the two functions together: a problem without a text, or a text for a good name, fails.
  EXPECT_EQ(ThemeNameMessage(GetParam().Problem).empty(), GetParam().Problem == TThemeNameProblem::npNone);
}

using enum TThemeNameProblem;

// The limit is 250 bytes, not letters: 246 letters and two two-byte ones make exactly 250 and
// pass, 251 plain letters fail. A single dot inside or at the end is fine, but a leading dot or
// two in a row is npDots. In the last case the length 5 keeps the zero byte and the x behind it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThemeNames,
    ::testing::Values(TNameCase{"Blue Dream", npNone}, TNameCase{"Grün & Gold (2)", npNone},
                      TNameCase{"v1.2", npNone}, TNameCase{"Ende.", npNone},
                      TNameCase{std::string(250, 'a'), npNone}, TNameCase{std::string(246, 'a') + "\xc3\xa4\xc3\xa4", npNone},
                      TNameCase{std::string(251, 'a'), npTooLong},
                      // 126 two-byte letters are 252 bytes
                      TNameCase{[] { std::string s; for (int i = 0; i < 126; ++i) s += "\xc3\xa4"; return s; }(), npTooLong},
                      TNameCase{"", npEmpty}, TNameCase{"   ", npEmpty}, TNameCase{"\t", npEmpty},
                      TNameCase{"a/b", npSeparator}, TNameCase{"a\\b", npSeparator}, TNameCase{"/etc/passwd", npSeparator},
                      TNameCase{"..", npDots}, TNameCase{"a..b", npDots}, TNameCase{".hidden", npDots},
                      TNameCase{"a<b", npForbidden}, TNameCase{"a>b", npForbidden}, TNameCase{"C:", npForbidden},
                      TNameCase{"say \"hi\"", npForbidden}, TNameCase{"a|b", npForbidden}, TNameCase{"why?", npForbidden},
                      TNameCase{"a*", npForbidden}, TNameCase{"line\nbreak", npForbidden},
                      TNameCase{std::string("nul\0x", 5), npForbidden}));

}  // namespace
}  // namespace pakton
