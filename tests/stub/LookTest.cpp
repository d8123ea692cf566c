/*
 * Pins down the small pure functions behind the stub's look: colour darkening, coordinate scaling,
 * control words, and the tests for blank labels and missing addresses. No window is needed, as
 * each check compares a returned value.
 */
#include <gtest/gtest.h>

#include "StubLook.h"

namespace pakton {
namespace {

TEST(StubLook, DarkenColorRoundsHalfToEvenPerChannel) {
  // 255 less 10 percent is 229.5, halfway, and goes to the even 230, 0xE6.
  EXPECT_EQ(DarkenColor(0xFFFFFF, 10), 0xE6E6E6u);
  EXPECT_EQ(DarkenColor(0x0000FF, 10), 0x0000E6u);
  EXPECT_EQ(DarkenColor(0x050505, 10), 0x040404u);  // 4.5 rounds to 4
  EXPECT_EQ(DarkenColor(0x0F0F0F, 10), 0x0E0E0Eu);  // 13.5 rounds to 14
  // With its high byte set this is no plain RGB value: it darkens as 0xF0F0F0 does.
  EXPECT_EQ(DarkenColor(static_cast<TColorValue>(0xFF00000F), 10), DarkenColor(0xF0F0F0, 10));
  EXPECT_EQ(DarkenColor(0x123456, 0), 0x123456u);
}

TEST(StubLook, CoordinatesScaleWithTheScreen) {
  EXPECT_EQ(ScaleCoordinate(16, 144), 24);
  EXPECT_EQ(ScaleCoordinate(22, 144), 33);
  EXPECT_EQ(ScaleCoordinate(17, 96), 17);
  EXPECT_EQ(ScaleCoordinate(5, 120), 6);  // 6.25
  EXPECT_EQ(ScaleCoordinate(1, 144), 2);  // 1.5 to even
  EXPECT_EQ(ScaleCoordinate(3, 144), 4);  // 4.5 to even
}

TEST(StubLook, ControlWordsChooseTheProgressDisplay) {
  const auto defaults = TControlWords::Parse("NODOT#NOAUTOHELP");
  EXPECT_TRUE(defaults.NoDot && defaults.NoAutoHelp && !defaults.ToDesk && !defaults.Explore);
  const auto words = TControlWords::Parse("todesk#Explore");
  EXPECT_TRUE(words.ToDesk && words.Explore && !words.NoDot);

  // The marquee needs a bar wider than it is high, and NODOT in either case turns it off.
  EXPECT_TRUE(UsesMarquee(TControlWords::Parse(""), 233, 17));
  EXPECT_FALSE(UsesMarquee(TControlWords::Parse("nodot"), 233, 17));
  EXPECT_FALSE(UsesMarquee(TControlWords::Parse(""), 17, 233));
  EXPECT_FALSE(UsesMarquee(TControlWords::Parse("NODOT"), 17, 233));
}

TEST(StubLook, BlankLabelsAndNoAddresses) {
  EXPECT_TRUE(IsBlankText("   "));
  EXPECT_TRUE(IsBlankText(""));
  EXPECT_FALSE(IsBlankText(" Ziel "));
  // Text starting with "no" counts as no address, while a lone "n" is kept.
  EXPECT_EQ(AddressOrEmpty("No"), "");
  EXPECT_EQ(AddressOrEmpty("nothing here"), "");
  EXPECT_EQ(AddressOrEmpty("https://example.org/hilfe"), "https://example.org/hilfe");
  EXPECT_EQ(AddressOrEmpty("n"), "n");
}

}  // namespace
}  // namespace pakton
