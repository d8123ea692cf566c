/*
 * Builds one rich text that mixes characters, formatting, links, lists and a table, writes it as
 * RTF and reads it back. Most checks compare the result with the starting text through its own
 * equality, so writer and reader are tested as a pair. A few look at the RTF string itself,
 * because a pair that agrees on a wrong encoding would still pass the comparison. The remaining
 * ones cover plain messages turned into RTF, and files on disk.
 */
#include "documents/RtfWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "documents/RtfReader.h"
#include "RichTextTestSupport.h"
#include "TestSupport.h"

namespace pakton {
namespace {

using test::Rgb;

// Builds the same text on each call, so a test can call it again to get the expected value instead
// of keeping a copy.
TRichText SampleText() {
  TRichText text;
  TRichParagraph& first = text.Paragraphs.emplace_back();
  first.Format = {.Alignment = TAlignment::taCenter, .SpaceAfter = 120,
                  .TabStops = {{720, TTabKind::tkLeft}, {2880, TTabKind::tkCenter},
                               {4320, TTabKind::tkRight}, {5040, TTabKind::tkDecimal}}};
  first.Append("Grüße aus Köln für 20 € ", {.FontFamily = "Tahoma", .FontSize = 22});
  first.Append("fett", {.FontFamily = "Tahoma", .FontSize = 22, .Bold = true,
                        .TextColor = Rgb(200, 0, 0)});
  // Braces and backslashes are RTF syntax and must be escaped. The tab and the line feed sit
  // inside one run, so the line feed has to come back as part of the run and not as a new
  // paragraph.
  first.Append(" {mit} \\Klammern\\\tund\nUmbruch", {.FontFamily = "Times New Roman"});

  TRichParagraph& second = text.Paragraphs.emplace_back();
  // A hanging indent: the first line starts at 720 - 360 = 360, left of the lines below it.
  second.Format = {.Alignment = TAlignment::taRight, .LeftIndent = 720, .RightIndent = 360,
                   .FirstLineIndent = -360, .SpaceBefore = 60, .Bullet = true};
  second.Append("Ελληνικά ", {.Italic = true, .Underline = true});
  second.Append("中文 ", {.StrikeOut = true, .BackColor = Rgb(255, 255, 0)});
  second.Append("😀🎉", {.Position = TVerticalPosition::vpSuperscript});
  second.Append("x", {.Position = TVerticalPosition::vpSubscript});

  text.Paragraphs.emplace_back();  // an empty line

  TRichParagraph& links = text.Paragraphs.emplace_back();
  links.Format.Alignment = TAlignment::taJustify;
  links.Append("Seite ", {});
  // This run and the next share a target but differ in bold, so they must come back as two runs
  // with one address. The quotes and the backslash in it must survive being stored as a field
  // argument.
  links.Append("Beispiel ", {.Underline = true, .TextColor = Rgb(0, 0, 255)},
               "https://www.example.com/a?b=\"c\"&d=\\e");
  links.Append("fett", {.Bold = true, .Underline = true, .TextColor = Rgb(0, 0, 255)},
               "https://www.example.com/a?b=\"c\"&d=\\e");
  links.Append("Post", {}, "mailto:anna@example.com");

  TRichParagraph& nested = text.Paragraphs.emplace_back();
  nested.Format = {.LeftIndent = 1440, .FirstLineIndent = -360, .Bullet = true, .ListLevel = 1};
  nested.Append("Unterpunkt", {});

  // Two rows; the first cell holds two paragraphs, the last edge is unknown.
  const auto cell = [&text](int row, int column, int edge, const char* words) {
    // Appends at the end of the text, so the order of the calls below is the order in the
    // document.
    TRichParagraph& paragraph = text.Paragraphs.emplace_back();
    paragraph.Cell = {.Row = row, .Column = column, .RightEdge = edge};
    paragraph.Append(words, {});
  };
  cell(0, 0, 2000, "A1");
  cell(0, 0, 2000, "A2");
  cell(0, 1, 0, "B");
  // The second row has a first edge of 1500 where the first row has 2000: edges belong to the row,
  // not to the table.
  cell(1, 0, 1500, "C");
  // A cell without runs must still come back as a cell, or the row would lose a column.
  text.Paragraphs.emplace_back().Cell = {.Row = 1, .Column = 1, .RightEdge = 3000};
  text.Paragraphs.emplace_back().Append("Danach", {});
  return text;
}

TEST(RtfWriter, RoundTripKeepsTextFormattingAndLinks) {
  const TRichText text = SampleText();
  EXPECT_EQ(ReadRtf(WriteRtf(text)), text);
}

// The encrypted message keeps one byte per character: only 7-bit text survives it.
TEST(RtfWriter, WritesSevenBitTextOnly) {
  const std::string rtf = WriteRtf(SampleText());
  // The cast matters where char is signed: there the byte 0xFC is -4 and would pass as less than
  // 0x80.
  EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(),
                          [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
  // "ü" and "ß" are the bytes 0xFC and 0xDF in Windows-1252, and "€" is 0x80.
  EXPECT_NE(rtf.find(R"(Gr\'fc\'dfe)"), std::string::npos);
  EXPECT_NE(rtf.find(R"(\'80)"), std::string::npos);
  EXPECT_NE(rtf.find(R"(\u917?)"), std::string::npos);              // Greek capital epsilon
  // U+1F600 is the pair D83D DE00. RTF takes signed 16-bit numbers, so 55357 - 65536 = -10179 and
  // 56832 - 65536 = -8704.
  EXPECT_NE(rtf.find(R"(\u-10179?\u-8704?)"), std::string::npos);  // emoji as surrogates
}

TEST(RtfWriter, EdgeDocumentsRoundTrip) {
  TRichText empty;
  // No paragraphs at all must stay distinct from the blank paragraphs below.
  EXPECT_EQ(ReadRtf(WriteRtf(empty)), empty);

  TRichText blankLines;
  blankLines.Paragraphs.resize(3);
  EXPECT_EQ(ReadRtf(WriteRtf(blankLines)), blankLines);

  // Runs without a font family stay without one.
  TRichText noFont;
  noFont.Paragraphs.emplace_back().Append("x", {.FontSize = 40});
  EXPECT_EQ(ReadRtf(WriteRtf(noFont)), noFont);
}

TEST(RtfWriter, FixturesSurviveARoundTrip) {
  for (const char* name : {"wordpad.rtf", "libreoffice.rtf", "word.rtf", "word-review.rtf",
                           "libreoffice-table.rtf", "converter-numbering.rtf"}) {
    SCOPED_TRACE(name);
    // The first reading is the yardstick, so this shows that nothing the reader understood gets
    // lost in writing, not that it understood the whole file.
    const TRichText text = LoadRtfFile(std::filesystem::path(PAKTON_RTF_FIXTURES) / name);
    EXPECT_EQ(ReadRtf(WriteRtf(text)), text);
  }
}

// The encrypted message stores one byte per character: a plain-text message must reach it as
// 7-bit RTF, or every character outside Latin-1 is lost.
TEST(RtfWriter, MessageTextBecomesSevenBitRtf) {
  const std::string plain = "Preis: 20 € – 中文\r\nZweite Zeile";
  const std::string rtf = ToMessageRtf(plain);
  EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(),
                          [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
  // The CR LF pair counts as one line break and comes back as a single line feed.
  EXPECT_EQ(RichTextToPlainText(ReadRtf(rtf)), "Preis: 20 € – 中文\nZweite Zeile");
  // Text that is already RTF passes through unchanged; wrapping it again would show its control
  // words to the recipient.
  const std::string given = "{\\rtf1\\ansi Gr\\'fc\\'dfe}";
  EXPECT_EQ(ToMessageRtf(given), given);
}

TEST(RtfWriter, SavesAndLoadsFiles) {
  const test::TTempDir dir;
  SaveRtfFile(dir / "text.rtf", SampleText());
  EXPECT_EQ(LoadRtfFile(dir / "text.rtf"), SampleText());
  EXPECT_THROW(LoadRtfFile(dir / "missing.rtf"), EFileError);
}

}  // namespace
}  // namespace pakton
