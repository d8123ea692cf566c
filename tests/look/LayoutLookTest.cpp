/*
 * Checks how ApplyLayout, GetLang and ApplyMessageTable turn a TSDFLayoutEx record into what a
 * window shows. The tests start from the same defaulted record, change a few fields and compare
 * the results with literal numbers and texts, so a changed default or scaling rule fails here.
 * They share no state, as DefaultLayout builds a new record on each call. GetLang falls back to
 * default texts, whereas ApplyMessageTable passes stored entries on as they are.
 */
#include <gtest/gtest.h>

#include "look/LayoutLook.h"

namespace pakton {
namespace {

TSDFLayoutEx DefaultLayout() {
  TSDFLayoutEx layout{};
  SetLayoutDefaults(layout);
  return layout;
}

TEST(StubLayout, CoordinatesScaleWithTheScreen) {
  const auto layout = DefaultLayout();
  const auto normal = ApplyLayout(layout, 96);
  EXPECT_EQ(normal.CaptionHeight, 22);
  EXPECT_EQ(normal.PasswordLabel.Bounds.Left, 16);
  EXPECT_EQ(normal.OK.Bounds.Top, 200);
  // 144 dpi is 1.5 times the 96 dpi of the design: a caption height of 22 gives 33, a left edge of
  // 16 gives 24 and a width of 662 gives 993.
  const auto large = ApplyLayout(layout, 144);
  EXPECT_EQ(large.CaptionHeight, 33);
  EXPECT_EQ(large.PasswordLabel.Bounds.Left, 24);
  EXPECT_EQ(large.Width, 993);
  EXPECT_EQ(large.Progress.Height, 26);  // 25.5 rounds to even
}

TEST(StubLayout, ColoursFontsAndCaptions) {
  auto layout = DefaultLayout();
  layout.btnOKColor = 0x0000FF;
  layout.lblCaptionText.Color = 0x123456;  // replaced by the caption text colour
  layout.lblLabelPathText.SetText("   ");
  const auto look = ApplyLayout(layout, 96);
  EXPECT_EQ(look.OK.BackColor, 0x0000FFu);
  // Hovering darkens by a tenth: 255 less a tenth is 229.5, rounded to 230 or 0xE6, while the zero
  // channels stay zero.
  EXPECT_EQ(look.OK.HoverColor, 0x0000E6u);
  EXPECT_EQ(look.OK.Caption, "OK");
  EXPECT_EQ(look.Cancel.HoverColor, 0xE6E6E6u);
  EXPECT_EQ(look.CaptionFont.Color, 0x808080u);
  EXPECT_EQ(look.Help.HoverColor, DarkenColor(0xFFFFFF, 10));
  EXPECT_FALSE(look.PathLabel.Visible);  // blanks only
  EXPECT_TRUE(look.PasswordLabel.Visible);
  EXPECT_EQ(look.GradientStart, 0xA4A0A0u);
}

TEST(StubLayout, ControlWordsDecideTheProgressDisplay) {
  // The marquee needs a bar wider than high and no NODOT; a bar higher than wide is vertical
  // whatever the words say.
  struct TCase {
    const char* Words;
    int Width, Height;
    bool Marquee, Vertical, NoAutoHelp;
  } cases[] = {
      {"", 233, 17, false, false, true},  // empty entry: default "NODOT#NOAUTOHELP"
      {"TODESK", 233, 17, true, false, false},
      {"nodot", 233, 17, false, false, false},
      {"TODESK", 17, 233, false, true, false},
      {"NODOT", 17, 233, false, true, false},
  };
  for (const auto& c : cases) {
    auto layout = DefaultLayout();
    layout.MessageTable.Entries[miControlWords].SetText(c.Words);
    layout.ProgressWidth = c.Width;
    layout.ProgressHeight = c.Height;
    const auto look = ApplyLayout(layout, 96);
    EXPECT_EQ(look.MarqueeMode, c.Marquee) << c.Words;
    EXPECT_EQ(look.VerticalProgress, c.Vertical) << c.Words;
    EXPECT_EQ(look.Words.NoAutoHelp, c.NoAutoHelp) << c.Words;
  }
}

TEST(StubLayout, GetLangFallsBackToTheDefaults) {
  auto layout = DefaultLayout();
  EXPECT_EQ(GetLang(layout, miWrongPassword), "Das eingegebene Passwort ist falsch");
  layout.MessageTable.Entries[miWrongPassword].SetText("Falsch!");
  EXPECT_EQ(GetLang(layout, miWrongPassword), "Falsch!");
  // The indices 51 and -1 give an empty text, not an error.
  EXPECT_EQ(GetLang(layout, 51), "");
  EXPECT_EQ(GetLang(layout, -1), "");
}

// Hints and dialog texts take the stored entries: no defaults, and each to its own control.
TEST(StubLayout, MessageTableFillsHintsWithoutDefaults) {
  auto layout = DefaultLayout();
  // With all entries emptied first, the three set below are the only source of texts, and a
  // fallback to defaults could show in the fields expected empty.
  for (auto& entry : layout.MessageTable.Entries) entry.SetText("");
  layout.MessageTable.Entries[miHintPassword].SetText("Passwort eingeben");
  layout.MessageTable.Entries[miHintImport].SetText("Schl\u00fcssel holen");
  layout.MessageTable.Entries[miKeyFileDialogFilter].SetText("Schl\u00fcssel|*.txt");
  const TWindowTexts texts = ApplyMessageTable(layout);
  EXPECT_EQ(texts.Title, "");
  EXPECT_EQ(texts.PasswordHint, "Passwort eingeben");
  EXPECT_EQ(texts.ImportHint, "Schl\u00fcssel holen");
  EXPECT_EQ(texts.KeyFileDialogFilter, "Schl\u00fcssel|*.txt");
  EXPECT_EQ(texts.OKHint, "");
  EXPECT_EQ(texts.FolderDialogTitle, "");
}

}  // namespace
}  // namespace pakton
