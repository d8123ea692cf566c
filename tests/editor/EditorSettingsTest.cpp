// The editor's settings file: its keys, their defaults, colours in the form they were read
// in, and every other line kept.

#include <gtest/gtest.h>

#include <regex>

#include "TestSupport.h"
#include "editor/EditorSettings.h"
#include "editor/MessageExplanations.h"
#include "platform/Files.h"

namespace pakton {
namespace {

// Reading a file that does not exist must not fail. Colours come back as nullopt and not as 0,
// because 0 is a colour of its own (black), and the column widths come back as a vector of the
// length asked for, filled with zeros.
TEST(EditorSettings, AMissingFileGivesTheDefaults) {
  test::TTempDir dir;
  const TEditorSettings settings(dir / "VMPEditor.ini");
  EXPECT_TRUE(settings.FirstStart());
  EXPECT_EQ(settings.LastTheme(), "");
  EXPECT_EQ(settings.LeftColor(), std::nullopt);
  EXPECT_EQ(settings.RightColor(), std::nullopt);
  EXPECT_EQ(settings.ColumnWidths(4), (std::vector{0, 0, 0, 0}));
}

TEST(EditorSettings, KeysAreWrittenAndOtherLinesKept) {
  test::TTempDir dir;
  // The lines end in "\r\n" and the searches below include that ending, so saving has to keep the
  // line ending of the file as well as its foreign keys, comment and section.
  const auto file = dir.Write("VMPEditor.ini",
                              "; Notiz\r\n[Themes]\r\nColor1=16711680\r\nColor2=clBtnFace\r\nExtra=1\r\n"
                              "[Settings]\r\nStartPopup=1\r\n[Fremd]\r\nA=b\r\n");
  TEditorSettings settings(file);
  EXPECT_EQ(settings.LeftColor(), 0xFF0000u);
  EXPECT_EQ(settings.RightColor(), 0xFF00000Fu);
  settings.MarkUsed(std::chrono::system_clock::now());
  settings.SetFirstStart(false);
  settings.SetLastTheme("/themes/Blue Dream.tsd");
  // The left colour is set to the value already stored, 16711680 = 0xFF0000, so its decimal form
  // survives. The right one changes from clBtnFace to 0x0000FF and is written anew as clRed.
  settings.SetColors(0xFF0000, 0x0000FF);
  settings.KeepStartPopup();
  settings.SetColumnWidths({40, 260, 255, 300});
  settings.Save();

  const std::string text = ReadWholeFile(file);
  EXPECT_NE(text.find("; Notiz\r\n"), std::string::npos);
  EXPECT_NE(text.find("Color1=16711680\r\n"), std::string::npos);  // unchanged: as it was read
  EXPECT_NE(text.find("Color2=clRed\r\n"), std::string::npos);
  EXPECT_NE(text.find("Extra=1\r\n"), std::string::npos);
  EXPECT_NE(text.find("StartPopup=1\r\n"), std::string::npos);
  EXPECT_NE(text.find("[Fremd]\r\nA=b\r\n"), std::string::npos);
  EXPECT_NE(text.find("FirstStart=0"), std::string::npos);
  EXPECT_TRUE(std::regex_search(text, std::regex("\\[Access\\]\r\nLast Used=\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\r\n")))
      << text;

  // A second object reads the file from the disk, so these values cannot come from what the first
  // one still holds in memory.
  const TEditorSettings again(file);
  EXPECT_FALSE(again.FirstStart());
  EXPECT_EQ(again.LastTheme(), "/themes/Blue Dream.tsd");
  EXPECT_EQ(again.LeftColor(), 0xFF0000u);
  EXPECT_EQ(again.RightColor(), 0x0000FFu);
  EXPECT_EQ(again.ColumnWidths(4), (std::vector{40, 260, 255, 300}));
}

TEST(EditorSettings, AnUnreadableColourIsIgnoredAndAMissingStartPopupWrittenFalse) {
  test::TTempDir dir;
  const auto file = dir.Write("VMPEditor.ini", "[Themes]\nColor1=Himmelblau\nColor2=$00ZZ\n");
  // "Himmelblau" is no known colour name and "$00ZZ" holds no hexadecimal digits after the zeros.
  // Both have to read as missing, not as black.
  TEditorSettings settings(file);
  EXPECT_EQ(settings.LeftColor(), std::nullopt);
  EXPECT_EQ(settings.RightColor(), std::nullopt);
  settings.KeepStartPopup();
  // Unreadable text has no form worth keeping, so the usual one is written: 0xAB825D has no name
  // and becomes $00AB825D, 0xFFFFFF becomes clWhite.
  settings.SetColors(0xAB825D, 0xFFFFFF);
  settings.Save();
  const std::string text = ReadWholeFile(file);
  EXPECT_NE(text.find("Color1=$00AB825D\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Color2=clWhite\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[Settings]\nStartPopup=0\n"), std::string::npos) << text;
}

TEST(MessageExplanations, EveryEntryIsExplained) {
  for (int i = 0; i < kMessageCount; ++i) EXPECT_FALSE(MessageExplanation(i).empty()) << i;
  EXPECT_EQ(MessageExplanation(0), "Titel des Dialogs");
  EXPECT_EQ(MessageExplanation(47), "Fehlermeldung falls kein MAPI E-Mail Client vorhanden ist!");
  // Index 51 must be empty while the loop demands a text below kMessageCount, so the count cannot
  // grow past 51 without a change here.
  EXPECT_TRUE(MessageExplanation(51).empty());
  EXPECT_TRUE(MessageExplanation(-1).empty());
}

}  // namespace
}  // namespace pakton
