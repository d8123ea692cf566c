// Colour settings as the settings file keeps them: names, "$" hexadecimal and decimal
// numbers are read; names are written where a colour has one, "$00BBGGRR" otherwise, and a
// value that did not change keeps the form it was read in.

#include <gtest/gtest.h>

#include "editor/ColorNames.h"

namespace pakton {
namespace {

struct TReadCase {
  const char* Text;
  std::optional<TColor> Color;
};

class ColorNamesRead : public ::testing::TestWithParam<TReadCase> {};

TEST_P(ColorNamesRead, TextGivesItsColour) { EXPECT_EQ(StringToColor(GetParam().Text), GetParam().Color) << GetParam().Text; }

INSTANTIATE_TEST_SUITE_P(
    Forms, ColorNamesRead,
    ::testing::Values(TReadCase{"clRed", 0x0000FF}, TReadCase{"clred", 0x0000FF}, TReadCase{" clNavy ", 0x800000},
                      TReadCase{"clBtnFace", 0xFF00000F}, TReadCase{"clWindowText", 0xFF000008},
                      TReadCase{"clMedGray", 0xA4A0A0}, TReadCase{"clNone", 0x1FFFFFFF},
                      TReadCase{"$00BB8844", 0xBB8844}, TReadCase{"$00bb8844", 0xBB8844},
                      TReadCase{"$FF00000F", 0xFF00000F}, TReadCase{"0x00FF00", 0x00FF00},
                      TReadCase{"16711680", 0xFF0000}, TReadCase{"0", 0},
                      // The other platform stores system colours as negative numbers.
                      TReadCase{"-16777201", 0xFF00000F}, TReadCase{"4294967295", 0xFFFFFFFF},
                      TReadCase{"", std::nullopt}, TReadCase{"clNoSuchColour", std::nullopt},
                      TReadCase{"$", std::nullopt}, TReadCase{"$00GG0000", std::nullopt},
                      TReadCase{"12a", std::nullopt}, TReadCase{"4294967296", std::nullopt},
                      TReadCase{"-2147483649", std::nullopt}, TReadCase{"+5", std::nullopt},
                      TReadCase{"$100000000", std::nullopt}));

TEST(ColorNames, NamedColoursAreWrittenByNameOthersInHexadecimal) {
  for (const auto& [color, text] : {std::pair<TColor, const char*>{0x0000FF, "clRed"}, {0xFFFFFF, "clWhite"},
                                    {0xFF00000F, "clBtnFace"}, {0xF0FBFF, "clCream"}, {0x123456, "$00123456"},
                                    {0xAB825D, "$00AB825D"}, {0xFF000019, "$FF000019"}}) {
    EXPECT_EQ(ColorToString(color), text);
    EXPECT_EQ(StringToColor(ColorToString(color)), color) << text;
  }
}

TEST(ColorNames, AnUnchangedColourKeepsTheFormItWasReadIn) {
  EXPECT_EQ(ColorToStringKeeping(0xFF0000, "16711680"), "16711680");
  EXPECT_EQ(ColorToStringKeeping(0xFF00000F, "-16777201"), "-16777201");
  EXPECT_EQ(ColorToStringKeeping(0x0000FF, "$000000FF"), "$000000FF");
  EXPECT_EQ(ColorToStringKeeping(0x0000FF, " clred "), "clred");
  EXPECT_EQ(ColorToStringKeeping(0x00FF00, "16711680"), "clLime");  // changed: the usual form
  EXPECT_EQ(ColorToStringKeeping(0x123456, ""), "$00123456");
}

}  // namespace
}  // namespace pakton
