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

  EXPECT_TRUE(UsesMarquee(TControlWords::Parse(""), 233, 17));
  EXPECT_FALSE(UsesMarquee(TControlWords::Parse("nodot"), 233, 17));
  EXPECT_FALSE(UsesMarquee(TControlWords::Parse(""), 17, 233));
  EXPECT_FALSE(UsesMarquee(TControlWords::Parse("NODOT"), 17, 233));
}

TEST(StubLook, BlankLabelsAndNoAddresses) {
  EXPECT_TRUE(IsBlankText("   "));
  EXPECT_TRUE(IsBlankText(""));
  EXPECT_FALSE(IsBlankText(" Ziel "));
  EXPECT_EQ(AddressOrEmpty("No"), "");
  EXPECT_EQ(AddressOrEmpty("nothing here"), "");
  EXPECT_EQ(AddressOrEmpty("https://example.org/hilfe"), "https://example.org/hilfe");
  EXPECT_EQ(AddressOrEmpty("n"), "n");
}

}  // namespace
}  // namespace pakton
