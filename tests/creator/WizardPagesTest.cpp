#include "creator/WizardPages.h"

#include <gtest/gtest.h>

namespace pakton {
namespace {

TEST(WizardPagesTest, HelpContextOfEachPageAndSettingsTab) {
  struct TCase {
    int Page, Tab;
    const char* Context;
  };
  const TCase cases[] = {
      {wsFileSelect, 1, "100"}, {wsTheme, 0, "110"},     {wsTarget, 0, "120"},      {wsEncryptedMessage, 0, "130"},
      {wsPasswort, 0, "140"},   {wsFinish, 0, "150"},    {kSettingsPage, stAdministrator, "400"},
      {kSettingsPage, stGeneral, "410"}, {kSettingsPage, stCompression, "420"}, {kSettingsPage, stGenerator, "430"},
      {kSettingsPage, 4, "15"}, {kSettingsPage, -1, "15"}, {7, 0, "15"},          {-1, 0, "15"},
  };
  for (const TCase& c : cases) EXPECT_EQ(HelpContext(c.Page, c.Tab), c.Context) << c.Page << "/" << c.Tab;
}

TEST(WizardPagesTest, TheToolbarOfAWizardJustStarted) {
  const TToolbarState steps = StartToolbar(false, true);
  EXPECT_FALSE(steps.BackEnabled);
  EXPECT_FALSE(steps.NextEnabled);
  EXPECT_FALSE(steps.FastJumpShown);
  EXPECT_TRUE(steps.SettingsShown);
  EXPECT_FALSE(steps.SettingsOverlay);
  EXPECT_EQ(steps.NextCaption, "Weiter");
  EXPECT_EQ(steps.QuitCaption, "Beenden");
  EXPECT_TRUE(StartToolbar(true, true).SettingsOverlay);
  EXPECT_FALSE(StartToolbar(false, false).SettingsShown) << "protection hides the settings from users";
}

}  // namespace
}  // namespace pakton
