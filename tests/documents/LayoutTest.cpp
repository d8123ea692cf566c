/*
 * Checks a layout record whose fields sit at fixed byte offsets, by copying its memory into a
 * string and back. The first tests cover byte order and fixed-size UTF-16 texts, followed by the
 * defaults, which overwrite only part of the record. The rest concerns the message table, with its
 * built-in texts and its files, and the resolving and darkening of colours.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "FormatBytes.h"
#include "TestSupport.h"
#include "documents/UlayoutEx.h"

namespace pakton {
namespace {

std::string RawBytes(const TSDFLayoutEx& layout) {
  return std::string(reinterpret_cast<const char*>(&layout), sizeof layout);
}

TEST(Layout, FieldsLandAtTheirOffsetsLittleEndian) {
  TSDFLayoutEx layout;
  EXPECT_EQ(RawBytes(layout), std::string(18326, '\0'));
  layout.Template = tmplInternet;
  // Stored as 44 33 22 11 from the odd offset 1, so the record must have no alignment gap after
  // its first byte.
  layout.lblCaptionBack = 0x11223344;
  layout.lblLabelPasswortText.SetText("Pw");
  layout.btnOKText.SetText("OK");
  layout.btnOKTop = -2;
  // The table starts at 8125 with 200 bytes an entry; its 51 entries end at 18325, where the
  // language byte closes the record.
  layout.MessageTable.Entries[1].SetText("Ä");
  layout.lang = lnFrench;
  const std::string raw = RawBytes(layout);
  EXPECT_EQ(raw[0], '\x01');
  EXPECT_EQ(raw.substr(1, 4), test::Int32LE(0x11223344));
  EXPECT_EQ(raw.substr(237, 6), test::Utf16LE("Pw") + std::string(2, '\0'));
  EXPECT_EQ(raw.substr(5153, 4), test::Utf16LE("OK"));
  EXPECT_EQ(raw.substr(5769, 4), test::Int32LE(-2));
  EXPECT_EQ(raw.substr(8125 + 200, 4), std::string("\xC4\0\0\0", 4));
  EXPECT_EQ(raw[18325], '\x02');
  EXPECT_EQ(static_cast<int32_t>(layout.btnOKTop), -2);
  EXPECT_EQ(static_cast<TColor>(layout.lblCaptionBack), 0x11223344u);
}

TEST(Layout, FixedTextEndsAtNulOrFieldEndAndCutsKeepingTheTerminator) {
  TSDFLayoutEx layout;
  TTextInfo& field = layout.lblHintText;
  // The field has 200 code units, or 400 bytes, and keeps the last for the terminator, so 199 of
  // the 250 letters remain and bytes 398 and 399 are zero.
  field.SetText(std::string(250, 'x'));
  EXPECT_EQ(field.Text(), std::string(199, 'x'));
  EXPECT_EQ(RawBytes(layout).substr(2817 + 398, 2), std::string(2, '\0'));

  // A shorter text clears what a longer one left behind.
  field.SetText("kurz");
  EXPECT_EQ(RawBytes(layout).substr(2817, 400), test::Utf16LE("kurz") + std::string(392, '\0'));

  // A text that fills the field without a terminator is read whole.
  std::string raw = RawBytes(layout);
  // The raw bytes are written directly because SetText always leaves room for a terminator; 3217
  // is 2817 plus 400, the start of the next field.
  test::Poke(raw, 2817, test::Utf16LE(std::string(200, 'y')));
  test::Poke(raw, 3217, test::Utf16LE("z"));  // the next field must not leak in
  std::memcpy(&layout, raw.data(), raw.size());
  EXPECT_EQ(field.Text(), std::string(200, 'y'));

  // Characters after a NUL carry no meaning.
  test::Poke(raw, 2817, test::Utf16LE("ab") + std::string(2, '\0') + test::Utf16LE("cd"));
  std::memcpy(&layout, raw.data(), raw.size());
  EXPECT_EQ(field.Text(), "ab");

  // A surrogate pair is never cut in half.
  field.SetText(std::string(198, 'x') + "\U0001F512");
  EXPECT_EQ(field.Text(), std::string(198, 'x'));
  field.SetText(std::string(197, 'x') + "\U0001F512");
  EXPECT_EQ(field.Text(), std::string(197, 'x') + "\U0001F512");
}

TEST(Layout, DefaultsKeepMessageTableFontFacesAndUnusedFonts) {
  TSDFLayoutEx layout;
  // Values are preset so that the checks can tell what SetLayoutDefaults keeps from what it sets:
  // the button's text colour and the language are reset, while font face, size and bold stay.
  layout.MessageTable.Entries[9].SetText("Falsch!");
  layout.btnOKTextColor.Name.SetText("Tahoma");
  layout.btnOKTextColor.size = 12;
  layout.btnOKTextColor.Bold = 1;
  layout.lblHelpLinkLink.SetText("https://example.org");
  layout.lblNachricht.Color = 0x123456;
  layout.lblInternet.size = 7;
  layout.lang = lnOther;
  layout.btnOKTextColor.Color = 0x999999;
  SetLayoutDefaults(layout);

  EXPECT_EQ(layout.MessageTable.Entries[9].Text(), "Falsch!");
  EXPECT_EQ(layout.btnOKTextColor.Name.Text(), "Tahoma");
  EXPECT_EQ(static_cast<int32_t>(layout.btnOKTextColor.size), 12);
  EXPECT_EQ(layout.btnOKTextColor.Bold, 1);
  EXPECT_EQ(static_cast<TColor>(layout.btnOKTextColor.Color), 0x000000u);
  EXPECT_EQ(layout.lblHelpLinkLink.Text(), "https://example.org");
  EXPECT_EQ(static_cast<TColor>(layout.lblNachricht.Color), 0x123456u);
  EXPECT_EQ(static_cast<int32_t>(layout.lblInternet.size), 7);
  EXPECT_EQ(layout.lang, lnGerman);

  EXPECT_EQ(static_cast<TColor>(layout.lblCaptionBackText), 0x808080u);
  EXPECT_EQ(static_cast<TColor>(layout.lblHelpLinkTextColor.Color), 0xFF0000u);
  EXPECT_EQ(static_cast<int32_t>(layout.imgWidth), 385);
  EXPECT_EQ(static_cast<int32_t>(layout.btnWaveLeft), 456);
  EXPECT_EQ(layout.lblLabelPathText.Text(), "Ziel");
  EXPECT_EQ(layout.btnPwdText.Text(), "*");
  EXPECT_FALSE(layout.lblHelpLinkText.IsEmpty());
}

TEST(MessageTable, GetLangFallsBackToTheDefaultOfAnEmptyEntry) {
  TTextMessageTable table;
  table.Entries[miWrongPassword].SetText("Leider falsch");
  // A filled entry wins over the built-in text and an empty one falls back to it. An index below 0
  // or from kMessageCount on gives an empty string.
  EXPECT_EQ(GetLang(table, miWrongPassword), "Leider falsch");
  EXPECT_EQ(GetLang(table, miWindowTitle), "Velmora Pakton");
  EXPECT_EQ(GetLang(table, miKeyFileDialogFilter), "Schlüsseldatei (*.waf)|*.waf|Alle Dateien (*.*)|*.*");
  EXPECT_EQ(GetLang(table, miReplyArchive), "ZIP");
  EXPECT_EQ(GetLang(table, miControlWords), "NODOT#NOAUTOHELP");
  EXPECT_EQ(GetLang(table, -1), "");
  EXPECT_EQ(GetLang(table, kMessageCount), "");
  for (int i = 0; i < kMessageCount; ++i) EXPECT_FALSE(DefaultMessageText(i).empty()) << i;
  EXPECT_TRUE(GetLang(table, miLogoAddress).starts_with("https://"));
  EXPECT_TRUE(GetLang(table, miHelpAddress).starts_with("https://"));
}

TEST(MessageTable, FilesHoldTheBareTableAndMayBeShort) {
  test::TTempDir dir;
  TTextMessageTable table;
  table.Entries[0].SetText("Titel");
  table.Entries[50].SetText("TODESK");
  WriteMessageTableFile(dir / "a.tra", table);
  // That is 51 entries of 200 bytes with no header before them.
  EXPECT_EQ(std::filesystem::file_size(dir / "a.tra"), 10200u);
  const TTextMessageTable back = ReadMessageTableFile(dir / "a.tra");
  EXPECT_EQ(std::memcmp(&back, &table, sizeof table), 0);

  // The 16 bytes end inside the first entry; what the file doesn't supply reads as empty text.
  const auto shortFile = dir.Write("short.tra", test::Utf16LE("Nur eins"));
  const TTextMessageTable partial = ReadMessageTableFile(shortFile);
  EXPECT_EQ(partial.Entries[0].Text(), "Nur eins");
  EXPECT_TRUE(partial.Entries[1].IsEmpty());
  EXPECT_TRUE(partial.Entries[50].IsEmpty());
}

TEST(Colors, SystemColorsResolveAndDarkeningRoundsHalfToEven) {
  EXPECT_EQ(ResolveColor(0x00123456), 0x00123456u);
  // A system colour has FF in its top byte and an index below it; an index without an entry, such
  // as 200, resolves to black.
  EXPECT_EQ(ResolveColor(SystemColor(scBtnFace)), RGBColor(240, 240, 240));
  EXPECT_EQ(ResolveColor(SystemColor(scWindow)), RGBColor(255, 255, 255));
  EXPECT_EQ(ResolveColor(SystemColor(200)), 0u);
  EXPECT_TRUE(IsSystemColor(0xFF000005));
  EXPECT_FALSE(IsSystemColor(0x00FFFFFF));

  struct TCase {
    TColor Color;
    int Percent;
    TColor Expected;
  };
  // Each channel is scaled and rounded by itself, halves going to the even neighbour: 255 less 10
  // percent is 229.5 and gives 230 (E6), 4.5 gives 4 and 13.5 gives 14. A negative percentage
  // brightens; 200 at -50 would be 300, so it is held at 255.
  for (const TCase& c : {TCase{0xFFFFFF, 10, 0xE6E6E6}, TCase{0x0000FF, 10, 0x0000E6},
                         TCase{RGBColor(5, 15, 25), 10, RGBColor(4, 14, 22)},  // 4.5, 13.5, 22.5
                         TCase{SystemColor(scWindow), 10, 0xE6E6E6}, TCase{0x808080, 100, 0},
                         TCase{0xC8C8C8, -50, 0xFFFFFF}}) {
    EXPECT_EQ(DarkenColor(c.Color, c.Percent), c.Expected) << std::hex << c.Color << " " << std::dec << c.Percent;
  }
}

}  // namespace
}  // namespace pakton
