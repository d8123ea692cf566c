/*
 * Feeds RTF to the reader and checks the resulting text, formats, links, lists and tables.
 * Documents from several word processors are loaded as files and examined through lookups by text,
 * while short inline strings cover single syntax rules and malformed input by their plain text
 * alone. The remaining tests look at the structure that plain text cannot show, such as the scope
 * of formats, tab stops and cell positions. Lookups return the first match in document order, so a
 * search text has to be distinctive enough to hit the intended run.
 */
#include "documents/RtfReader.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "RichTextTestSupport.h"
#include "TestSupport.h"

namespace pakton {
namespace {

using test::Rgb;
using test::RunWith;

// The macro has to come from the build and name the directory that holds the sample documents.
const std::filesystem::path kFixtures = PAKTON_RTF_FIXTURES;

// Searches run by run, so part must lie within a single run; text split by a format change is not
// found. The result refers into text, which has to outlive it. Without a match the failure is
// recorded but the test continues, and the static empty paragraph keeps the returned reference
// valid.
const TRichParagraph& ParagraphWith(const TRichText& text, std::string_view part) {
  for (const TRichParagraph& paragraph : text.Paragraphs) {
    for (const TRichRun& run : paragraph.Runs) {
      if (run.Text.find(part) != std::string::npos) return paragraph;
    }
  }
  ADD_FAILURE() << "no paragraph contains \"" << part << "\"";
  static const TRichParagraph kNone;
  return kNone;
}

// Sizes are in half points, as in RTF, so 22 means 11 points. Indents and spacing are in twips,
// 1440 to the inch.
TEST(RtfReaderFixtures, WordPad) {
  const TRichText text = LoadRtfFile(kFixtures / "wordpad.rtf");
  EXPECT_EQ(RichTextToPlainText(text),
            "Grüße aus Köln, fett und kursiv.\n"
            "Rot und unterstrichen für 20 €.\n"
            "Siehe https://www.example.com/wordpad\n"
            "Erster Punkt\nZweiter Punkt\nZentriert\n"
            "H2O, E = mc2, αβ 😀\n"
            "Привет");
  const TRichRun& bold = RunWith(text, "fett");
  EXPECT_TRUE(bold.Format.Bold);
  EXPECT_FALSE(RunWith(text, "Grüße").Format.Bold);
  EXPECT_EQ(bold.Format.FontFamily, "Calibri");
  EXPECT_EQ(bold.Format.FontSize, 22);
  EXPECT_TRUE(RunWith(text, "kursiv").Format.Italic);
  EXPECT_EQ(RunWith(text, "Rot").Format.TextColor, Rgb(255, 0, 0));
  // Text without a colour of its own has no value here, which is different from explicit black.
  EXPECT_EQ(RunWith(text, " und ").Format.TextColor, std::nullopt);
  EXPECT_TRUE(RunWith(text, "unterstrichen").Format.Underline);
  const TRichRun& link = RunWith(text, "https://www.example.com/wordpad");
  EXPECT_EQ(link.Link, "https://www.example.com/wordpad");
  EXPECT_EQ(link.Format.TextColor, Rgb(0, 0, 255));
  EXPECT_EQ(RunWith(text, "Siehe").Link, "");

  const TRichParagraph& item = ParagraphWith(text, "Erster Punkt");
  EXPECT_TRUE(item.Format.Bullet);
  EXPECT_EQ(item.Format.LeftIndent, 720);
  // A negative first-line indent makes a hanging indent: the first line starts at 720 - 360 = 360,
  // and the lines after it at 720.
  EXPECT_EQ(item.Format.FirstLineIndent, -360);
  EXPECT_TRUE(ParagraphWith(text, "Zweiter Punkt").Format.Bullet);
  EXPECT_FALSE(ParagraphWith(text, "Zentriert").Format.Bullet);
  EXPECT_EQ(ParagraphWith(text, "Zentriert").Format.Alignment, TAlignment::taCenter);
  EXPECT_EQ(ParagraphWith(text, "Zentriert").Format.SpaceAfter, 200);
  EXPECT_EQ(RunWith(text, "Zentriert").Format.FontSize, 28);

  const TRichParagraph& formula = ParagraphWith(text, "mc");
  // Stops the test before the indexed accesses below. The runs begin "H", "2", "O, E = mc", "2",
  // so the lowered and raised digits are at 1 and 3.
  ASSERT_GE(formula.Runs.size(), 4u);
  EXPECT_EQ(formula.Runs[1].Text, "2");
  EXPECT_EQ(formula.Runs[1].Format.Position, TVerticalPosition::vpSubscript);
  EXPECT_EQ(formula.Runs[3].Text, "2");
  EXPECT_EQ(formula.Runs[3].Format.Position, TVerticalPosition::vpSuperscript);
}

// The plain text mixes Latin, Greek and Chinese characters with an emoji, so a wrongly decoded
// character shows up in the first comparison. The bullet of "Punkt eins" is absent from that text
// because it is kept as a paragraph flag.
TEST(RtfReaderFixtures, LibreOfficeWriter) {
  const TRichText text = LoadRtfFile(kFixtures / "libreoffice.rtf");
  EXPECT_EQ(RichTextToPlainText(text),
            "Grüße aus Köln kosten 20 €, fett und rot auf gelb.\n"
            "Zentriert in Mono\n"
            "Griechisch αβγ, 中文 und durchgestrichen: Beispiel\n"
            "Punkt eins\n"
            "Rechts 😀");
  const TRichRun& bold = RunWith(text, "fett");
  EXPECT_TRUE(bold.Format.Bold);
  EXPECT_EQ(bold.Format.FontFamily, "Liberation Sans");
  EXPECT_EQ(RunWith(text, "rot").Format.TextColor, Rgb(201, 33, 30));
  EXPECT_EQ(RunWith(text, "gelb").Format.BackColor, Rgb(255, 255, 0));
  const TRichRun& mono = RunWith(text, "Mono");
  EXPECT_TRUE(mono.Format.Italic);
  EXPECT_EQ(mono.Format.FontFamily, "Liberation Mono");
  EXPECT_EQ(ParagraphWith(text, "Mono").Format.Alignment, TAlignment::taCenter);
  EXPECT_TRUE(RunWith(text, "durchgestrichen").Format.StrikeOut);
  const TRichRun& link = RunWith(text, "Beispiel");
  // The ampersand between the query parameters must arrive as a plain character, since escaping it
  // is left to whoever writes the link out.
  EXPECT_EQ(link.Link, "https://www.example.org/libre?a=1&b=2");
  EXPECT_TRUE(link.Format.Underline);
  EXPECT_EQ(link.Format.TextColor, Rgb(0, 0, 128));
  EXPECT_TRUE(ParagraphWith(text, "Punkt eins").Format.Bullet);
  EXPECT_EQ(ParagraphWith(text, "Punkt eins").Format.LeftIndent, 720);
  EXPECT_EQ(ParagraphWith(text, "Rechts").Format.Alignment, TAlignment::taRight);
  EXPECT_EQ(RunWith(text, "Rechts").Format.FontSize, 20);
}

TEST(RtfReaderFixtures, MicrosoftWord) {
  const TRichText text = LoadRtfFile(kFixtures / "word.rtf");
  EXPECT_EQ(RichTextToPlainText(text),
            "Grüße aus Köln, fett und rot, unterstrichen – 20 €.\n"
            "Times zentriert\n"
            "Mehr unter Beispielseite und Привет\n"
            "\uFFFCListenpunkt");
  const TRichRun& bold = RunWith(text, "fett");
  EXPECT_TRUE(bold.Format.Bold);
  EXPECT_EQ(bold.Format.FontFamily, "Calibri");
  EXPECT_EQ(bold.Format.FontSize, 22);
  EXPECT_EQ(RunWith(text, "rot").Format.TextColor, Rgb(255, 0, 0));
  EXPECT_TRUE(RunWith(text, "unterstrichen").Format.Underline);
  const TRichRun& times = RunWith(text, "Times zentriert");
  EXPECT_EQ(times.Format.FontFamily, "Times New Roman");
  EXPECT_EQ(times.Format.FontSize, 32);
  EXPECT_EQ(ParagraphWith(text, "Times").Format.Alignment, TAlignment::taCenter);
  const TRichRun& link = RunWith(text, "Beispielseite");
  EXPECT_EQ(link.Link, "https://www.example.com/word");
  EXPECT_EQ(link.Format.TextColor, Rgb(5, 99, 193));
  EXPECT_TRUE(link.Format.Underline);
  // The words between the link and the italic text must not inherit the target of the field before
  // them.
  EXPECT_EQ(RunWith(text, " und ").Link, "");
  EXPECT_TRUE(RunWith(text, "Привет").Format.Italic);
  const TRichParagraph& item = ParagraphWith(text, "Listenpunkt");
  EXPECT_TRUE(item.Format.Bullet);
  EXPECT_EQ(item.Format.LeftIndent, 720);
}

// Returns the paragraphs in document order, not one entry per cell: a cell with two paragraphs
// appears twice. The pointers refer into text, so it must stay alive and its paragraph list
// unchanged while they are used.
std::vector<const TRichParagraph*> TableParagraphs(const TRichText& text) {
  std::vector<const TRichParagraph*> cells;
  for (const TRichParagraph& paragraph : text.Paragraphs)
    if (paragraph.Cell.InTable()) cells.push_back(&paragraph);
  return cells;
}

// Word with tracked changes: what the author deleted never reaches the recipient, what
// was inserted reads as ordinary text.
TEST(RtfReaderFixtures, WordReviewListsAndPicture) {
  const TRichText text = LoadRtfFile(kFixtures / "word-review.rtf");
  EXPECT_EQ(RichTextToPlainText(text),
            "Angebot\n"
            "Der Preis beträgt 100 Euro.\n"
            "Alter Preis 120, neu markiert, m2 und H2O.\n"
            "Obst\nÄpfel\nBoskoop\n"
            "Foto: \uFFFC Mehr unter Suche.");
  const TRichParagraph& price = ParagraphWith(text, "Preis betr");
  ASSERT_EQ(price.Runs.size(), 1u);  // the inserted "100" is formatted like its neighbours
  EXPECT_EQ(RunWith(text, "Angebot").Format.FontSize, 44);

  const TRichParagraph& formatted = ParagraphWith(text, "Alter Preis");
  // The formatted pieces are at the odd indexes: "120", "markiert", the 2 of m2 and the 2 of H2O,
  // with ordinary text between them. If neighbouring runs of equal format were not merged, the
  // count would be higher and the indexes below would shift.
  ASSERT_EQ(formatted.Runs.size(), 9u);
  EXPECT_EQ(formatted.Runs[1].Text, "120");
  EXPECT_TRUE(formatted.Runs[1].Format.StrikeOut);
  EXPECT_EQ(formatted.Runs[3].Text, "markiert");
  EXPECT_EQ(formatted.Runs[3].Format.BackColor, Rgb(255, 255, 0));
  EXPECT_EQ(formatted.Runs[5].Format.Position, TVerticalPosition::vpSuperscript);
  EXPECT_EQ(formatted.Runs[7].Format.Position, TVerticalPosition::vpSubscript);

  // Each level moves the left indent by another 720, while the first line hangs back by 360
  // throughout. Comparing the whole format also catches values that should have stayed at their
  // defaults.
  const std::pair<const char*, TParagraphFormat> items[] = {
      {"Obst", {.LeftIndent = 720, .FirstLineIndent = -360, .SpaceAfter = 160, .Bullet = true}},
      {"Äpfel", {.LeftIndent = 1440, .FirstLineIndent = -360, .SpaceAfter = 160, .Bullet = true,
                 .ListLevel = 1}},
      {"Boskoop", {.LeftIndent = 2160, .FirstLineIndent = -360, .SpaceAfter = 160,
                   .Bullet = true, .ListLevel = 2}}};
  for (const auto& [item, format] : items) EXPECT_EQ(ParagraphWith(text, item).Format, format) << item;

  EXPECT_EQ(RunWith(text, "Suche").Link, "https://www.example.com/suche?q=pakton&lang=de");
}

TEST(RtfReaderFixtures, LibreOfficeTableAfterAHeading) {
  const TRichText text = LoadRtfFile(kFixtures / "libreoffice-table.rtf");
  EXPECT_EQ(RichTextToPlainText(text),
            "Preisliste 2024\n"
            "Alle Preise in Euro.\n"
            "Artikel\tMenge\tPreis\n"
            "Schrauben\t100\t4,50\n"
            "Muttern aus Edelstahl, säurefest\t250\t12,00\n"
            "Eingerückt mit hängender erster Zeile und Abstand davor und danach.\n"
            "Grüße: 中文日本 und 😀, alt gelb, x2.");
  const auto cells = TableParagraphs(text);
  // Three rows of three cells, each with one paragraph. The count has to be right before the index
  // can be turned into a row and a column.
  ASSERT_EQ(cells.size(), 9u);
  for (size_t i = 0; i < cells.size(); ++i) {
    const int column = static_cast<int>(i % 3);
    // For i = 5 this expects row 5 / 3 = 1, column 5 % 3 = 2 and the edge 9638. Edges are
    // positions measured across the row, not cell widths, so they grow from column to column.
    EXPECT_EQ(cells[i]->Cell, (TTableCell{.Row = static_cast<int>(i / 3), .Column = column,
                                          .RightEdge = std::array{3212, 6425, 9638}[i % 3]}))
        << i;
  }
  EXPECT_EQ(ParagraphWith(text, "Menge").Format.Alignment, TAlignment::taCenter);
  EXPECT_EQ(ParagraphWith(text, "12,00").Format.Alignment, TAlignment::taRight);
  EXPECT_FALSE(ParagraphWith(text, "Preisliste").Cell.InTable());
  EXPECT_FALSE(ParagraphWith(text, "Eingerückt").Cell.InTable());
  EXPECT_EQ(RunWith(text, "Preisliste").Format.FontSize, 44);

  const TParagraphFormat& indented = ParagraphWith(text, "Eingerückt").Format;
  EXPECT_EQ(indented.LeftIndent, 567);
  EXPECT_EQ(indented.FirstLineIndent, -283);
  EXPECT_EQ(indented.SpaceBefore, 240);
  EXPECT_EQ(indented.SpaceAfter, 240);
  EXPECT_TRUE(RunWith(text, "alt").Format.StrikeOut);
  EXPECT_EQ(RunWith(text, "gelb").Format.BackColor, Rgb(255, 255, 0));
  const TRichParagraph& last = text.Paragraphs.back();
  // The text ends in "x2.", so the last run is the full stop and the one before it is the raised
  // 2.
  EXPECT_EQ(last.Runs[last.Runs.size() - 2].Format.Position, TVerticalPosition::vpSuperscript);
}

// Some converters number lists only through the old-style definition, without list text.
TEST(RtfReaderFixtures, NumbersFromOldStyleListDefinitions) {
  // The nested a) and b) must not disturb the outer count, which goes on with 3 after them.
  // Numbers become part of the text, followed by a tab, whereas bullets are only a flag on the
  // paragraph; that is why "Ohne Aufzählungstext" has nothing in front of it.
  const TRichText text = LoadRtfFile(kFixtures / "converter-numbering.rtf");
  EXPECT_EQ(RichTextToPlainText(text),
            "Schritte:\n"
            "1.\tPaket speichern\n2.\tPasswort eingeben\n"
            "a)\tZielordner wählen\nb)\tOK drücken\n"
            "3.\tNachricht lesen\n"
            "Hinweise:\n"
            "Ohne Aufzählungstext\n"
            "(IV)\tVierter Teil\n"
            "Ein Bild \uFFFC folgt nicht.");
  EXPECT_EQ(ParagraphWith(text, "Zielordner").Format.ListLevel, 1);
  EXPECT_EQ(ParagraphWith(text, "Zielordner").Format.LeftIndent, 1440);
  EXPECT_FALSE(ParagraphWith(text, "Zielordner").Format.Bullet);
  EXPECT_TRUE(ParagraphWith(text, "Ohne").Format.Bullet);
  EXPECT_EQ(ParagraphWith(text, "Paket").Runs.size(), 1u);  // the number in the text's format
}

TEST(RtfReaderFixtures, DummyInfoTextIsOneEmptyParagraph) {
  const std::string bytes = ReadWholeFile(test::SourceDataDir() / "dummy.rtf");
  // Ties the test to the known sample, so that a replaced or truncated file is noticed here and
  // not mistaken for a change in the reader.
  EXPECT_EQ(bytes.size(), 184u);
  const TRichText text = ReadRtf(bytes);
  // The document still yields a paragraph, though one without runs. Blankness therefore cannot be
  // judged by an empty paragraph list alone.
  ASSERT_EQ(text.Paragraphs.size(), 1u);
  EXPECT_TRUE(text.Paragraphs[0].Runs.empty());
  EXPECT_TRUE(IsRichTextBlank(text));
}

// Name becomes part of the generated test name, so it must be unique within its suite and consist
// of letters, digits or underscores. The strings are built from literals and end at the first zero
// byte, so an input containing one would be cut off there.
struct TTextCase {
  const char* Name;
  std::string Rtf;
  std::string Plain;
};

class RtfReaderText : public testing::TestWithParam<TTextCase> {};

TEST_P(RtfReaderText, YieldsPlainText) {
  EXPECT_EQ(RichTextToPlainText(ReadRtf(GetParam().Rtf)), GetParam().Plain);
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, RtfReaderText,
    testing::Values(
        TTextCase{"Escapes", R"({\rtf1 a\{b\}c\\d})", "a{b}c\\d"},
        TTextCase{"Windows1252", R"({\rtf1\ansi\ansicpg1252 K\'f6ln \'80})", "Köln €"},
        TTextCase{"RawWindows1252", "{\\rtf1 K\xf6ln}", "Köln"},
        TTextCase{"CodePage850", R"({\rtf1\ansi\ansicpg850 K\'94ln})", "Köln"},
        TTextCase{"DocumentCodePage", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", "При"},
        TTextCase{"FontCharsets",
                  R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fcharset161 Arial;}{\f2\fcharset238 Arial;})"
                  R"({\f3\fcharset128 \'82\'6c\'82\'72 Mincho;}}\f1\'e1\'e2\f2\'9a\f0\'e4})",
                  "αβšä"},
        TTextCase{"DoubleByteCharset",
                  R"({\rtf1{\fonttbl{\f1\fcharset128 MS Mincho;}}\f1\'82\'a0\'83\\x})", "あソx"},
        TTextCase{"FontCodePage", R"({\rtf1{\fonttbl{\f1\cpg1253 Arial;}}\f1\'e1})", "α"},
        TTextCase{"UnknownCodePage", R"({\rtf1\ansicpg99999 \'e4})", "ä"},
        TTextCase{"UnicodeFallbackSkipped", R"({\rtf1\uc1\u8364\'80 x})", "€ x"},
        TTextCase{"UnicodeFallbackOfTwo", R"({\rtf1\uc2\u12354\'82\'a0x})", "あx"},
        TTextCase{"FallbackEndsAtGroup", R"({\rtf1\uc3\u8364{x}})", "€x"},
        TTextCase{"UcIsScoped", R"({\rtf1{\uc0\u8364}\u8364?})", "€€"},
        TTextCase{"NegativeUnicode", R"({\rtf1\u-3913?})", "\uF0B7"},
        TTextCase{"SurrogatePair", R"({\rtf1\u-10179?\u-8704?})", "😀"},
        TTextCase{"LoneSurrogate", R"({\rtf1\u-10179?x})", "\uFFFDx"},
        TTextCase{"LineAndTab", R"({\rtf1 a\line b\tab c})", "a\nb\tc"},
        TTextCase{"Paragraphs", R"({\rtf1 a\par\par b\par})", "a\n\nb"},
        TTextCase{"LastParagraphWithoutPar", R"({\rtf1 a\par b})", "a\nb"},
        TTextCase{"SymbolWords",
                  R"({\rtf1\lquote\rquote\ldblquote\rdblquote\endash\emdash\bullet\~})",
                  "‘’“”–—•\u00A0"},
        TTextCase{"NewlinesIgnored", "{\\rtf1 a\r\nb\n}", "ab"},
        TTextCase{"UnknownStarredDestination", R"({\rtf1 {\*\unknown xyz}a})", "a"},
        TTextCase{"UnknownWordIgnored", R"({\rtf1 \foo a\bar1 b})", "ab"},
        TTextCase{"SkippedDestinations",
                  R"({\rtf1{\info{\title T}}{\stylesheet{Normal;}}{\header H}{\footnote F}a})", "a"},
        TTextCase{"Binary", "{\\rtf1 a{\\pict\\bin4 }{}x}b}", "a\uFFFCb"},
        TTextCase{"HiddenText", R"({\rtf1 a{\v b}c\v d\v0 e})", "ace"},
        TTextCase{"UnicodeAlternative", R"({\rtf1{\upr{a}{\*\ud{\u228?}}}})", "ä"},
        TTextCase{"TableCells", R"({\rtf1\trowd\cellx1000\cellx2000 A\cell B\cell\row})", "A\tB"},
        TTextCase{"TableRows",
                  R"({\rtf1\trowd\cellx9 A\cell\row\trowd\cellx9 B\cell C\row\pard D\par})",
                  "A\nB\tC\nD"},
        TTextCase{"NestedCellsStayInTheirCell",
                  R"({\rtf1\trowd\cellx9\intbl a\nestcell b\nestcell)"
                  R"({\*\nesttableprops\trowd\cellx5\nestrow}{\nonesttables\par}\cell\row})",
                  "a\tb\t"},
        TTextCase{"DeletedText", R"({\rtf1 a{\deleted\revauthdel1 b}{\revised c}d})", "acd"},
        TTextCase{"DeletedParagraphMarkJoins", R"({\rtf1 a{\deleted x\par}b\par c})", "ab\nc"},
        TTextCase{"Picture", R"({\rtf1 a{\pict\pngblip 89504e}b})", "a\uFFFCb"},
        TTextCase{"ShapePictureOnce",
                  R"({\rtf1 a{\*\shppict{\pict 00}}{\nonshppict{\pict 00}}b})", "a\uFFFCb"},
        TTextCase{"ObjectShowsItsResult",
                  R"({\rtf1{\object\objemb{\*\objclass P}{\*\objdata 01}{\result{\pict 00}}}})",
                  "\uFFFC"},
        TTextCase{"NumberFromOldStyleList",
                  R"({\rtf1{\*\pn\pnlvlbody\pndec\pnstart3{\pntxta .}}a\par b\par\pard c\par})",
                  "3.\ta\n4.\tb\nc"},
        TTextCase{"ListTextWinsOverTheDefinition",
                  R"({\rtf1{\pntext 7.\tab}{\*\pn\pnlvlbody\pndec}a\par})", "7.\ta"},
        TTextCase{"ContinuedListParagraph",
                  R"({\rtf1{\*\pn\pnlvlbody\pnucltr}a\par{\*\pn\pnlvlcont}b\par)"
                  R"({\*\pn\pnlvlbody\pnucltr}c\par})",
                  "A\ta\nb\nB\tc"},
        TTextCase{"NumberedListTextKept", R"({\rtf1{\listtext 1.\tab}Eins\par})", "1.\tEins"},
        TTextCase{"FieldWithoutLink", R"({\rtf1{\field{\*\fldinst DATE}{\fldrslt 1.1.2024}}})",
                  "1.1.2024"},
        TTextCase{"PlainTextInput", "Hallo\r\nWelt", "Hallo\nWelt"},
        TTextCase{"PlainWindows1252", "K\xf6ln", "Köln"},
        TTextCase{"PlainUtf8WithBom", "\xEF\xBB\xBFK\xC3\xB6ln", "Köln"},
        TTextCase{"RtfAfterBom", "\xEF\xBB\xBF {\\rtf1 a}", "a"}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    Malformed, RtfReaderText,
    testing::Values(
        TTextCase{"Truncated", R"({\rtf1 Hallo \b Welt)", "Hallo Welt"},
        TTextCase{"TruncatedControlWord", R"({\rtf1 ab\)", "ab"},
        TTextCase{"TruncatedHex", R"({\rtf1 ab\'4)", "ab"},
        TTextCase{"TruncatedUnicode", R"({\rtf1 ab\u-)", "ab"},
        TTextCase{"ExtraClosingBraces", R"({\rtf1 a}}}}b)", "a"},
        TTextCase{"UnclosedGroups", R"({\rtf1 a{{{b)", "ab"},
        TTextCase{"HugeNumbers",
                  R"({\rtf1\fs99999999999999999999\li-99999999999999 a\cf99999999999 b\par})",
                  "ab"},
        TTextCase{"HugeUnicode", R"({\rtf1 a\u99999999999 bc})", "a\uFFFDc"},
        TTextCase{"HugeBinary", R"({\rtf1 a\bin999999999999 xyz})", "a"},
        TTextCase{"HugeUnicodeSkip", R"({\rtf1 a\uc999999999\u65 xyz}b)", "aA"},
        TTextCase{"LongControlWord",
                  "{\\rtf1 a\\parxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx b}", "ab"},
        TTextCase{"ControlCharacters", "{\\rtf1 a\x01\x02\x7f b\\u0 cd}", "a\x7f" " bd"},
        TTextCase{"FontTableWithoutSemicolon", R"({\rtf1{\fonttbl{\f0 Arial}}\f0 a})", "a"},
        TTextCase{"ColorOutOfRange", R"({\rtf1{\colortbl;}\cf7 a\highlight-3 b})", "ab"},
        TTextCase{"CellsWithoutRow", R"({\rtf1\cell\cell a\cellx-5\row\row b})", "\t\ta\nb"},
        TTextCase{"HugeListNumbers",
                  R"({\rtf1{\*\pn\pnlvl99\pnucrm\pnstart99999999{\pntxtb )"
                  R"(xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx}}a})",
                  "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx32767\ta"}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(RtfReader, DeepNestingDoesNotExhaustTheStack) {
  // Deep enough that a reader using one nested call per group would be likely to overrun the
  // stack. Group state therefore has to be kept elsewhere.
  constexpr size_t kDepth = 100000;
  const std::string rtf = "{\\rtf1 a" + std::string(kDepth, '{') + "\\b deep" +
                          std::string(kDepth, '}') + " z}";
  EXPECT_EQ(RichTextToPlainText(ReadRtf(rtf)), "adeep z");
  // Here no group is closed, so the input ends with all of them open and the text must still be
  // delivered.
  const std::string truncated = "{\\rtf1 " + std::string(kDepth, '{') + "x";
  EXPECT_EQ(RichTextToPlainText(ReadRtf(truncated)), "x");
}

TEST(RtfReader, FormattingIsScopedToGroups) {
  // The colour table starts with an empty entry, which takes index 0. The colour 1, 2, 3 is
  // therefore number 1, as used by \cf1 and \highlight1.
  const TRichText text = ReadRtf(
      R"({\rtf1{\fonttbl{\f0\fswiss Arial;}{\f1\froman Times;}}{\colortbl;\red1\green2\blue3;})"
      R"(\f1\fs30 a{\b\i\ul\strike\cf1\highlight1\f0\fs20 b}c\plain d})");
  EXPECT_EQ(RunWith(text, "a").Format,
            (TCharFormat{.FontFamily = "Times", .FontSize = 30}));
  EXPECT_EQ(RunWith(text, "b").Format,
            (TCharFormat{.FontFamily = "Arial", .FontSize = 20, .Bold = true, .Italic = true,
                         .Underline = true, .StrikeOut = true, .TextColor = Rgb(1, 2, 3),
                         .BackColor = Rgb(1, 2, 3)}));
  ASSERT_EQ(text.Paragraphs[0].Runs.size(), 4u);
  EXPECT_EQ(text.Paragraphs[0].Runs[2].Text, "c");
  // The closing brace must restore every property changed inside the group, so "c" has exactly the
  // format of "a". The two stay separate runs because "b" lies between them.
  EXPECT_EQ(text.Paragraphs[0].Runs[2].Format, text.Paragraphs[0].Runs[0].Format);
  // After \plain the text falls back to font 0, Arial, and not to the Times chosen before the
  // group. Size and the other properties return to their defaults.
  EXPECT_EQ(RunWith(text, "d").Format, (TCharFormat{.FontFamily = "Arial"}));
}

TEST(RtfReader, ParagraphFormatComesFromTheParagraphEnd) {
  const TRichText text = ReadRtf(
      R"({\rtf1\pard\qr\li100\ri200\fi-50\sb10\sa20 a\par\pard b\par\qj c})");
  // The last paragraph has no \par of its own; the end of the document closes it, and it must
  // still receive the \qj set before its text.
  ASSERT_EQ(text.Paragraphs.size(), 3u);
  EXPECT_EQ(text.Paragraphs[0].Format,
            (TParagraphFormat{.Alignment = TAlignment::taRight, .LeftIndent = 100,
                              .RightIndent = 200, .FirstLineIndent = -50, .SpaceBefore = 10,
                              .SpaceAfter = 20}));
  // Proves that \pard clears all the values set for the first paragraph, because the whole format
  // is compared with a default one.
  EXPECT_EQ(text.Paragraphs[1].Format, TParagraphFormat{});
  EXPECT_EQ(text.Paragraphs[2].Format.Alignment, TAlignment::taJustify);
}

TEST(RtfReader, TabStopsAreSortedUniqueAndResetByPard) {
  // Out of order, a position given twice (the later kind wins), a bar tab, a negative one.
  const TRichText text = ReadRtf(
      R"({\rtf1\pard\tx3000\tqr\tx1000\tqc\tx3000\tb500\tx-20\tqdec\tx4000 a\tab b\par\pard c\par})");
  ASSERT_EQ(text.Paragraphs.size(), 2u);
  // A kind word precedes the position it applies to, so \tqr\tx1000 is a right tab at 1000. The
  // stop at 3000 begins as a left tab and is replaced by the centred one. The bar tab at 500 is
  // kept as a left tab and sorted to the front, and -20 leaves no entry.
  const std::vector<TTabStop> expected{{500, TTabKind::tkLeft},
                                       {1000, TTabKind::tkRight},
                                       {3000, TTabKind::tkCenter},
                                       {4000, TTabKind::tkDecimal}};
  EXPECT_EQ(text.Paragraphs[0].Format.TabStops, expected);
  EXPECT_TRUE(text.Paragraphs[1].Format.TabStops.empty());
}

TEST(RtfReader, TableCellsKnowTheirRowColumnAndEdge) {
  // Edges defined at the row's end, as some writers do; a cell of two paragraphs.
  const TRichText text = ReadRtf(
      R"({\rtf1 vor\par\intbl a1\par a2\cell b\cell\trowd\cellx1000\cellx3000\row)"
      R"(\trowd\cellx500\intbl c\cell d\cell\row\pard nach\par})");
  ASSERT_EQ(text.Paragraphs.size(), 7u);
  // The first row's edges are read after its cells, so they have to be filled in on paragraphs
  // that already exist, including both paragraphs of the first cell. The second row defines one
  // edge for two cells, which leaves "d" with 0. The default entries at both ends are the
  // paragraphs outside the table.
  const std::vector<TTableCell> expected{{},
                                         {.Row = 0, .Column = 0, .RightEdge = 1000},
                                         {.Row = 0, .Column = 0, .RightEdge = 1000},
                                         {.Row = 0, .Column = 1, .RightEdge = 3000},
                                         {.Row = 1, .Column = 0, .RightEdge = 500},
                                         {.Row = 1, .Column = 1, .RightEdge = 0},
                                         {}};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(text.Paragraphs[i].Cell, expected[i]) << i;
  // Two paragraphs in one cell are separated by a newline, neighbouring cells by a tab.
  EXPECT_EQ(RichTextToPlainText(text), "vor\na1\na2\tb\nc\td\nnach");
}

TEST(RtfReader, HyperlinkFields) {
  // The doubled backslash is the RTF escape for a single one, so the field instruction itself
  // contains \l. The last literal uses the delimiter x because its text contains a parenthesis
  // followed by a quote, which would otherwise end the raw string early.
  const TRichText text = ReadRtf(
      R"({\rtf1 {\field{\*\fldinst HYPERLINK "http://a.example/" \\l "top"}{\fldrslt A}})"
      R"({\field{\*\fldinst {HYPERLINK }{www.b.example}}{\fldrslt B}})"
      R"({\field{\*\fldinst HYPERLINK \\l "intern"}{\fldrslt C}})"
      R"({\field{\*\fldinst HYPERLINK "file:///etc/passwd"}{\fldrslt D}})"
      R"x({\field{\*\fldinst HYPERLINK "javascript:alert(1)"}{\fldrslt E}}F})x");
  EXPECT_EQ(RichTextToPlainText(text), "ABCDEF");
  // The \l argument names a place in the target and is appended as a fragment after #.
  EXPECT_EQ(RunWith(text, "A").Link, "http://a.example/#top");
  EXPECT_EQ(RunWith(text, "B").Link, "http://www.b.example");
  // Jumps inside the document and addresses that could start programs open nothing.
  EXPECT_EQ(RunWith(text, "C").Link, "");
  EXPECT_EQ(RunWith(text, "D").Link, "");
  EXPECT_EQ(RunWith(text, "E").Link, "");
  // A link ends with its field; text following the last one must not pick it up.
  EXPECT_EQ(RunWith(text, "F").Link, "");
}

TEST(RichText, PlainTextAndBlankness) {
  const TRichText text = PlainTextToRichText("a\r\nb\rc\n");
  // The pair \r\n counts as one line end and a lone \r as another, while the final \n closes "c"
  // without opening a fourth, empty paragraph.
  ASSERT_EQ(text.Paragraphs.size(), 3u);
  EXPECT_EQ(RichTextToPlainText(text), "a\nb\nc");
  EXPECT_TRUE(PlainTextToRichText("").Paragraphs.empty());
  // Paragraph marks, tabs, line breaks and spaces are not content, so this counts as blank
  // although it has several paragraphs. A single full stop is enough to change the answer, as the
  // last check shows.
  EXPECT_TRUE(IsRichTextBlank(ReadRtf(R"({\rtf1 \par \tab \line \par})")));
  EXPECT_TRUE(IsRichTextBlank(ReadRtf("")));
  EXPECT_FALSE(IsRichTextBlank(ReadRtf(R"({\rtf1 \par .})")));
}

}  // namespace
}  // namespace pakton
