/*
 * Pins down the binary theme format and what reading it does to a theme object. Themes are written
 * to a memory stream and read back, or bytes are put together by hand: a four-byte mark, the
 * layout record, then four counted strings in the order URL, URL text, logo file, theme name. Mark
 * 1026 goes with 16-bit texts, mark 514 with the older 8-bit record that is widened on reading.
 * Error tests check the message and what is left of the earlier content.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "FormatBytes.h"
#include "TestSupport.h"
#include "documents/USDFThemeEx.h"

namespace pakton {
namespace {

using test::Int32LE;
using test::Narrow;
using test::Poke;
using test::Wide;

std::string Written(const TSDFThemeEx& theme) {
  TMemoryStream stream;
  theme.WriteToStream(stream);
  return stream.Data();
}

std::string LayoutBytes(const TSDFThemeEx& theme) {
  return std::string(reinterpret_cast<const char*>(&theme.Layout()), sizeof(TSDFLayoutEx));
}

// FAIL returns from the function without throwing, so the handler below does not catch it; an
// exception of another type leaves the helper and fails the calling test.
void ExpectThemeError(TSDFThemeEx& theme, const std::string& bytes, const char* message) {
  TMemoryStream stream(bytes);
  try {
    theme.ReadFromStream(stream);
    FAIL() << "no error for " << bytes.size() << " bytes";
  } catch (const EThemeExException& e) {
    EXPECT_STREQ(e.what(), message);
  }
}

TEST(Theme, NewThemeHasItsDefaultsAndWritesTheKnownSize) {
  const TSDFThemeEx theme;
  EXPECT_EQ(theme.ThemeName(), "Unbenannt");
  EXPECT_EQ(theme.UrlText(), "Kopfzeile");
  EXPECT_EQ(theme.Url(), "");
  EXPECT_EQ(theme.LogoFile(), "");
  EXPECT_EQ(theme.Language(), lnGerman);
  EXPECT_EQ(theme.Template(), tmplNormal);
  EXPECT_EQ(theme.Layout().btnOKText.Text(), "OK");
  EXPECT_TRUE(theme.Layout().MessageTable.Entries[0].IsEmpty());

  const std::string bytes = Written(theme);
  // 4 bytes of mark, 18326 of layout, then 52 for the strings: four 4-byte counts and 18
  // characters of 2 bytes, as Kopfzeile and Unbenannt have 9 each.
  ASSERT_EQ(bytes.size(), 18382u);
  EXPECT_EQ(bytes.substr(0, 4), Int32LE(1026));
  EXPECT_EQ(bytes.substr(4, 18326), LayoutBytes(theme));
  EXPECT_EQ(bytes.substr(18330), Wide("") + Wide("Kopfzeile") + Wide("") + Wide("Unbenannt"));
}

TEST(Theme, WriteThenReadGivesTheSameBytesAndStrings) {
  TSDFThemeEx theme;
  TSDFLayoutEx layout;
  // Random bytes reach bit patterns that ordinary values would miss. The setters below must leave
  // them alone, as the layout read back is compared with noise itself.
  const std::string noise = test::PseudoRandomBytes(sizeof layout, 3);
  std::memcpy(&layout, noise.data(), noise.size());
  theme.SetLayout(layout);
  theme.SetUrl("https://example.org/ä?x=1");
  theme.SetUrlText("Grüße \U0001F512");
  theme.SetLogoFile("/opt/pakton/logo.bmp");
  theme.SetThemeName("Größe");

  // The theme sits between 6 foreign bytes and 8 more, so reading has to begin at the current
  // position and stop at the end of its own strings.
  TMemoryStream stream("prefix");
  stream.SetPosition(6);
  theme.WriteToStream(stream);
  stream.WriteBytes("trailing");
  stream.SetPosition(6);
  TSDFThemeEx back;
  back.ReadFromStream(stream);
  EXPECT_EQ(stream.Position(), static_cast<int64_t>(stream.Size() - 8)) << "reads exactly one theme";
  EXPECT_EQ(LayoutBytes(back), noise);
  EXPECT_EQ(back.Url(), theme.Url());
  EXPECT_EQ(back.UrlText(), theme.UrlText());
  EXPECT_EQ(back.LogoFile(), theme.LogoFile());
  EXPECT_EQ(back.ThemeName(), theme.ThemeName());
  EXPECT_EQ(Written(back), Written(theme));
}

TEST(Theme, StringsEndAtTheirFirstNul) {
  // The count still decides how far the stream moves on: the five characters are consumed although
  // the value is cut to ab, or the strings after it would be read from the wrong place.
  const std::string bytes = Written(TSDFThemeEx()).substr(0, 18330) + Wide(std::string("ab\0cd", 5)) +
                            Wide("t") + Wide("") + Wide(std::string("n\0", 2));
  TSDFThemeEx theme;
  TMemoryStream stream(bytes);
  theme.ReadFromStream(stream);
  EXPECT_EQ(theme.Url(), "ab");
  EXPECT_EQ(theme.ThemeName(), "n");
}

TEST(Theme, ReadFromFileFallsBackToTheLogoBesideTheThemeFile) {
  test::TTempDir dir;
  TSDFThemeEx theme;
  theme.SetLogoFile("/nowhere/logo.bmp");
  theme.WriteToFile(dir / "Blau.tsd");
  // The stored path does not exist, so the theme file's own path with .bmp takes its place; below,
  // a stored path that exists is kept.
  TSDFThemeEx missing;
  missing.ReadFromFile(dir / "Blau.tsd");
  EXPECT_EQ(missing.LogoFile(), (dir / "Blau.bmp").string());

  const auto logo = dir.Write("anderes.bmp", "BM");
  theme.SetLogoFile(logo.string());
  theme.WriteToFile(dir / "Blau.tsd");
  TSDFThemeEx present;
  present.ReadFromFile(dir / "Blau.tsd");
  EXPECT_EQ(present.LogoFile(), logo.string());

  EXPECT_THROW(present.ReadFromFile(dir / "fehlt.tsd"), EStreamError);
}

// An old 8-bit theme, made from the old record's offsets.
std::string OldTheme() {
  // Zero filling makes unset numbers 0 and unset texts empty, which the reading test relies on for
  // imgLeft and message 49.
  std::string record(9426, '\0');
  Poke(record, 0, "\x01");                                   // Template
  Poke(record, 1, Int32LE(0x00A0B0C0));                      // lblCaptionBack
  Poke(record, 9, Int32LE(0x00102030));                      // lblCaptionText.Color
  Poke(record, 13, "Arial");                                 // lblCaptionText.Name
  Poke(record, 113, Int32LE(11));                            // lblCaptionText.size
  Poke(record, 117, std::string("\x01\x00\x01\x00", 4));    // Bold, Italic, Underline, StrikeOut
  Poke(record, 121, Int32LE(9));                             // imgTop
  Poke(record, 137, "Pa\xDF" "wort");                        // lblLabelPasswortText
  // Fills the 200 bytes to the last one; the reader counts that one as the terminator's place and
  // yields 199 characters.
  Poke(record, 2425, std::string(200, 'h'));                 // lblHelpLinkLink, no terminator
  Poke(record, 2753, "Los \x80");                            // btnOKText
  Poke(record, 3069, Int32LE(-7));                           // btnOKTop
  Poke(record, 4097, Int32LE(73));                           // btnWaveWidth
  // Messages are 100 bytes apart: number 9 begins at 5225 and number 50 at 9325, ending right
  // before the lang byte at 9425.
  Poke(record, 4325 + 9 * 100, "Falsches Passwort \x81!");   // message 9, an undefined byte
  Poke(record, 4325 + 50 * 100, "TODESK");                   // message 50
  Poke(record, 9425, "\x03");                                // lang, not copied
  return Int32LE(514) + record + Narrow("http://alt.example") + Narrow("K\xF6pfe") + Narrow("") +
         Narrow(std::string("Alt\0x", 5));
}

TEST(Theme, Version514ReadsIntoTheSameFieldsWithWidenedTexts) {
  TSDFThemeEx theme;
  // Set to something other than the German default, so the check below tells a kept language from
  // a reset one.
  theme.SetLanguage(lnEnglish);
  TMemoryStream stream(OldTheme());
  theme.ReadFromStream(stream);
  const TSDFLayoutEx& layout = theme.Layout();
  EXPECT_EQ(layout.Template, tmplInternet);
  EXPECT_EQ(static_cast<TColor>(layout.lblCaptionBack), 0x00A0B0C0u);
  EXPECT_EQ(static_cast<TColor>(layout.lblCaptionText.Color), 0x00102030u);
  EXPECT_EQ(layout.lblCaptionText.Name.Text(), "Arial");
  EXPECT_EQ(static_cast<int32_t>(layout.lblCaptionText.size), 11);
  EXPECT_EQ(layout.lblCaptionText.Bold, 1);
  EXPECT_EQ(layout.lblCaptionText.Italic, 0);
  EXPECT_EQ(layout.lblCaptionText.Underline, 1);
  EXPECT_EQ(static_cast<int32_t>(layout.imgTop), 9);
  EXPECT_EQ(static_cast<int32_t>(layout.imgLeft), 0);
  EXPECT_EQ(layout.lblLabelPasswortText.Text(), "Paßwort");
  EXPECT_EQ(layout.lblHelpLinkLink.Text(), std::string(199, 'h'));
  EXPECT_EQ(layout.btnOKText.Text(), "Los €");
  EXPECT_EQ(static_cast<int32_t>(layout.btnOKTop), -7);
  EXPECT_EQ(static_cast<int32_t>(layout.btnWaveWidth), 73);
  EXPECT_EQ(layout.MessageTable.Entries[9].Text(), "Falsches Passwort \u0081!");
  EXPECT_EQ(layout.MessageTable.Entries[50].Text(), "TODESK");
  EXPECT_TRUE(layout.MessageTable.Entries[49].IsEmpty());
  EXPECT_EQ(theme.Language(), lnEnglish) << "the old lang byte is ignored";
  EXPECT_EQ(theme.Url(), "http://alt.example");
  EXPECT_EQ(theme.UrlText(), "Köpfe");
  EXPECT_EQ(theme.LogoFile(), "");
  EXPECT_EQ(theme.ThemeName(), "Alt");
}

TEST(Theme, ForeignAndObsoleteMarksAreRefused) {
  TSDFThemeEx theme;
  theme.SetThemeName("Bleibt");
  theme.SetUrl("u");
  // An unknown mark is refused before the strings change, so these cases must come first: the
  // obsolete mark 257 further down empties them as well as raising its error.
  ExpectThemeError(theme, Int32LE(1027) + std::string(20000, '\0'), "Thema hat falsches Format!");
  ExpectThemeError(theme, std::string("BM\0\0", 4), "Thema hat falsches Format!");
  EXPECT_EQ(theme.ThemeName(), "Bleibt");
  EXPECT_EQ(theme.Url(), "u");

  ExpectThemeError(theme, Int32LE(257) + std::string(9426, '\0'), "Thema nicht kompatibel zur neuen Version!");
  EXPECT_EQ(theme.ThemeName(), "");
  EXPECT_EQ(theme.Url(), "");
  EXPECT_EQ(theme.UrlText(), "");
  EXPECT_EQ(theme.LogoFile(), "");
}

TEST(Theme, EveryTruncationIsAnErrorThatLeavesTheThemeAlone) {
  TSDFThemeEx sample;
  sample.SetUrl("https://example.org");
  sample.SetThemeName("Ganz");
  for (const std::string& whole : {Written(sample), OldTheme()}) {
    TSDFThemeEx theme;
    theme.SetThemeName("Vorher");
    // The whole written form is kept, not just the name, so a layout or string taken over before
    // the error would show.
    const std::string before = Written(theme);
    for (size_t length = 0; length < whole.size(); ++length) {
      TMemoryStream stream(whole.substr(0, length));
      EXPECT_THROW(theme.ReadFromStream(stream), EThemeExException) << length;
    }
    EXPECT_EQ(Written(theme), before);
    ExpectThemeError(theme, whole.substr(0, 100), "Thema ist beschädigt oder unvollständig!");
  }
}

TEST(Theme, StringCountsTheStreamCannotHoldAreErrors) {
  const std::string head = Written(TSDFThemeEx()).substr(0, 18330);
  TSDFThemeEx theme;
  // Six bytes follow the count, too few for four 2-byte characters. Doubled in 32 bits, 0x80000000
  // becomes 0, so a size worked out that way would wrongly seem to fit.
  for (const int32_t count : {-1, 4, 0x7FFFFFFF, static_cast<int32_t>(0x80000000)}) {
    ExpectThemeError(theme, head + Int32LE(count) + "abcdef", "Thema ist beschädigt oder unvollständig!");
  }
}

}  // namespace
}  // namespace pakton
