/*
 * Checks the sizing and text rules of the window's look with plain values, without a layout
 * record. Two roundings live side by side: ScaleCoordinate takes halves to even, FollowWidth takes
 * them up.
 */
#include <gtest/gtest.h>

#include "look/WindowLook.h"

namespace pakton {
namespace {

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

  // Parse adds no defaults: empty words leave NoDot unset, so a wide bar gets the marquee. In a
  // layout the same empty text is replaced by the default words, which include NODOT.
  EXPECT_TRUE(UsesMarquee(TControlWords::Parse(""), 233, 17));
  EXPECT_FALSE(UsesMarquee(TControlWords::Parse("nodot"), 233, 17));
  EXPECT_FALSE(UsesMarquee(TControlWords::Parse(""), 17, 233));
  EXPECT_FALSE(UsesMarquee(TControlWords::Parse("NODOT"), 17, 233));
}

TEST(StubLook, BlankLabelsAndNoAddresses) {
  EXPECT_TRUE(IsBlankText("   "));
  EXPECT_TRUE(IsBlankText(""));
  EXPECT_FALSE(IsBlankText(" Ziel "));
  // A text starting with "no" in either case counts as no address, even "nothing here", while a
  // lone "n" is kept.
  EXPECT_EQ(AddressOrEmpty("No"), "");
  EXPECT_EQ(AddressOrEmpty("nothing here"), "");
  EXPECT_EQ(AddressOrEmpty("https://example.org/hilfe"), "https://example.org/hilfe");
  EXPECT_EQ(AddressOrEmpty("n"), "n");
}

// The message view grows with the window's width, halves rounded up.
TEST(StubLook, MessageViewGrowsWithTheWindow) {
  TWindowLook look;
  EXPECT_EQ(MessageViewLook(look).Info, kDesignMessageView.Info);
  EXPECT_EQ(MessageViewLook(look).OK, kDesignMessageView.OK);
  // Only Width is set, and the view takes its factor of 1.5 from it. FollowWidth(3) then gives 5,
  // where ScaleCoordinate(3, 144) gives 4.
  look.Width = ScaleCoordinate(kDesignWindow.Width, 144);
  const TMessageViewLook view = MessageViewLook(look);
  EXPECT_EQ(view.Info, (TRect{24, 12, 950, 482}));
  EXPECT_EQ(view.Cancel, (TRect{24, 504, 458, 74}));
  EXPECT_EQ(view.OK, (TRect{516, 504, 458, 74}));
  EXPECT_EQ(look.FollowWidth(3), 5);  // 4.5
  EXPECT_EQ(look.FollowWidth(14), 21);
}

}  // namespace
}  // namespace pakton
