#include "StubTextLayout.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "documents/RtfReader.h"
#include "platform/Files.h"
#include "platform/Unicode.h"

namespace pakton {
namespace {

// Every character half as wide as the font is high; the theme's face ("" or "Theme") has no
// glyphs from U+3000 on, which the face "Fallback" has.
class TFixedMeasurer : public TTextMeasurer {
public:
  int Width(const TFontSpec& font, std::string_view utf8) override {
    return static_cast<int>(CodePointCount(utf8)) * (font.Size / 2);
  }
  TFontMetrics Metrics(const TFontSpec& font) override {
    return {.Ascent = font.Size - font.Size / 4, .Descent = font.Size / 4};
  }
  std::string FamilyFor(const TFontSpec& font, char32_t c) override {
    return c >= 0x3000 ? "Fallback" : font.Family;
  }
};

// One line per line box: "top/height", then each piece as "x/baseline:text" and each cell
// frame as "[x,width]". At 72 dots per inch a point is a pixel: 12 pt text is 6 pixels a
// character, 9 above and 3 below the baseline.
std::vector<std::string> Describe(const TTextLayout& layout) {
  std::vector<std::string> lines;
  for (const TLineBox& line : layout.Lines()) {
    std::ostringstream text;
    text << line.Top << "/" << line.Height;
    for (const TCellFrame& frame : line.Frames) text << " [" << frame.X << "," << frame.Width << "]";
    for (const TTextPiece& piece : line.Pieces) text << " " << piece.X << "/" << piece.Baseline << ":" << piece.Text;
    lines.push_back(text.str());
  }
  return lines;
}

TTextLayout Lay(const std::string& rtf, int width) {
  static TFixedMeasurer measurer;
  return TTextLayout(ReadRtf(rtf), {.Width = width, .PixelsPerPoint = 1.0, .PictureNote = "Bild"},
                     measurer);
}

struct TLayoutCase {
  const char* Name;
  std::string Rtf;
  int Width;
  std::vector<std::string> Lines;
};

class TextLayoutTable : public testing::TestWithParam<TLayoutCase> {};

TEST_P(TextLayoutTable, LineBoxes) {
  EXPECT_EQ(Describe(Lay(GetParam().Rtf, GetParam().Width)), GetParam().Lines);
}

INSTANTIATE_TEST_SUITE_P(
    Layout, TextLayoutTable,
    testing::Values(
        // Trailing blanks hang; a word that does not fit starts the next line.
        TLayoutCase{"WrapsAtBlanks", R"({\rtf1 Ein kurzer Satz wird umbrochen})", 60,
                    {"0/12 0/9:Ein kurzer", "12/12 0/9:Satz wird", "24/12 0/9:umbrochen"}},
        TLayoutCase{"LongWordBreaksBetweenCharacters", R"({\rtf1 ab Donaudampfschiff})", 48,
                    {"0/12 0/9:ab", "12/12 0/9:Donaudam", "24/12 0/9:pfschiff"}},
        TLayoutCase{"HardLineBreakAndEmptyParagraph", R"({\rtf1 a\line b\par\par c})", 100,
                    {"0/12 0/9:a", "12/12 0/9:b", "24/12", "36/12 0/9:c"}},
        // The line is as high as its largest text, whose baseline all pieces share.
        TLayoutCase{"LineHeightFollowsTheLargestText", R"({\rtf1 ab {\fs44 CD} ef\par gh})", 200,
                    {"0/22 0/17:ab  18/17:CD 40/17: ef", "22/12 0/9:gh"}},
        TLayoutCase{"SuperscriptRaisedSubscriptLowered",
                    R"({\rtf1 m{\super 2}H{\sub 2}O})", 200,
                    {"0/14 0/10:m 6/6:2 10/10:H 16/12:2 20/10:O"}},
        TLayoutCase{"IndentsAndHangingFirstLine",
                    R"({\rtf1\li600\fi-300\ri200 aaa bbb ccc ddd\par})", 110,
                    {"0/12 15/9:aaa bbb ccc", "12/12 30/9:ddd"}},
        TLayoutCase{"ParagraphSpacing", R"({\rtf1\sb100\sa200 a\par\pard b\par})", 100,
                    {"5/12 0/9:a", "27/12 0/9:b"}},
        // Justified lines spread their blanks, except the paragraph's last.
        TLayoutCase{"Alignment", R"({\rtf1\qc ab\par\qr cd\par\qj ab c de fgh\par})", 60,
                    {"0/12 24/9:ab", "12/12 48/9:cd", "24/12 0/9:ab  27/9:c  48/9:de",
                     "36/12 0/9:fgh"}},
        // Markers hang in the first-line indent; each level has its own; numbers are text
        // that a tab carries to the indent.
        TLayoutCase{"ListMarkers",
                    R"({\rtf1{\pntext\'b7\tab}\li720\fi-360 Eins\par)"
                    R"(\pard\ilvl1{\pntext o\tab}\li1440\fi-360 Zwei\par)"
                    R"(\pard{\pntext 1.\tab}\li720\fi-360 Drei\par\pard\ilvl0{\pntext\'b7\tab}Vier})",
                    200,
                    {"0/12 18/9:\u2022 36/9:Eins", "12/12 54/9:\u25E6 72/9:Zwei",
                     "24/12 18/9:1. 36/9:Drei", "36/12 0/9:\u2022 18/9:Vier"}},
        // A heading, then the rows below it, their cells narrowed to the width, each text
        // wrapped inside its cell.
        TLayoutCase{"TableRowsBelowTheirHeading",
                    R"({\rtf1{\fs44 Titel}\par\trowd\cellx2000\cellx6000\intbl Name\cell )"
                    R"(Lange Beschreibung\cell\row\intbl A\cell B\cell\row\pard Ende})",
                    100,
                    {"0/22 0/17:Titel",
                     "22/42 [0,33] [33,67] 3/12:Name 36/12:Lange 36/24:Beschreibu 36/36:ng",
                     "64/18 [0,33] [33,67] 3/12:A 36/12:B", "82/12 0/9:Ende"}},
        TLayoutCase{"TableWithoutEdgesSharesTheWidth",
                    R"({\rtf1\intbl a\cell b\cell c\cell\row})", 90,
                    {"0/18 [0,30] [30,30] [60,30] 3/12:a 33/12:b 63/12:c"}},
        TLayoutCase{"PicturePlaceholder", R"({\rtf1 x{\pict 00}y})", 200,
                    {"0/18 0/12:x 6/12:Bild 36/12:y"}}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

// Documents as word processors write them, in the narrow info box and the wide message
// view: every line below the one before, nothing left of the view or past its right edge.
TEST(TextLayout, FixturesLayOutLineBelowLine) {
  for (const char* name : {"word-review.rtf", "libreoffice-table.rtf", "converter-numbering.rtf",
                           "word.rtf", "libreoffice.rtf", "wordpad.rtf"}) {
    for (const int width : {120, 630}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(width));
      const TTextLayout layout = Lay(ReadWholeFile(std::filesystem::path(PAKTON_RTF_FIXTURES) / name), width);
      int bottom = 0;
      for (const TLineBox& line : layout.Lines()) {
        EXPECT_GE(line.Top, bottom);
        bottom = line.Top + line.Height;
        for (const TTextPiece& piece : line.Pieces) {
          EXPECT_GE(piece.X, 0) << piece.Text;
          EXPECT_LE(piece.X + piece.Width, width) << piece.Text;
          EXPECT_GE(piece.Baseline - piece.Ascent, 0) << piece.Text;
          EXPECT_LE(piece.Baseline + piece.Descent, line.Height) << piece.Text;
        }
      }
      EXPECT_GE(layout.Height(), bottom);
    }
  }
}

TEST(TextLayout, CharactersTheFontLacksUseTheFallbackFace) {
  const TTextLayout layout = Lay("{\\rtf1 ab\\u20013?\\u25991?cd}", 200);
  ASSERT_EQ(layout.Lines().size(), 1u);
  const auto& pieces = layout.Lines()[0].Pieces;
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].Font.Family, "");
  EXPECT_EQ(pieces[1].Text, "中文");
  EXPECT_EQ(pieces[1].Font.Family, "Fallback");
  EXPECT_EQ(pieces[2].Text, "cd");
  EXPECT_EQ(pieces[2].X, 24);
}

TEST(TextLayout, IdeographsWrapWithoutBlanks) {
  const TTextLayout layout = Lay("{\\rtf1 \\u20013?\\u25991?\\u26085?\\u26412?\\u35486?}", 20);
  EXPECT_EQ(Describe(layout), (std::vector<std::string>{"0/12 0/9:中文日", "12/12 0/9:本語"}));
}

TEST(TextLayout, LinksAreFoundWhereTheyAreDrawn) {
  const TTextLayout layout =
      Lay(R"({\rtf1 Siehe {\field{\*\fldinst HYPERLINK "https://example.org/?a=1&b=2"})"
          R"({\fldrslt Beispiel}} hier\par zweite Zeile})",
          400);
  EXPECT_EQ(layout.LinkAt(40, 5), "https://example.org/?a=1&b=2");
  EXPECT_EQ(layout.LinkAt(35, 5), std::nullopt);   // "Siehe "
  EXPECT_EQ(layout.LinkAt(40, 15), std::nullopt);  // the next line
  EXPECT_EQ(layout.LinkAt(40, -5), std::nullopt);
}

// Only the lines in view are drawn; a document of any length stays in reach.
TEST(TextLayout, LinesInABandOfALongDocument) {
  std::string rtf = "{\\rtf1 ";
  for (int i = 1; i <= 10000; ++i) rtf.append("Absatz ").append(std::to_string(i)).append("\\par ");
  const TTextLayout layout = Lay(rtf + "}", 300);
  EXPECT_EQ(layout.Height(), 120000);
  const auto band = layout.LinesIn(110006, 30);
  ASSERT_EQ(band.size(), 3u);
  EXPECT_EQ(band.front().Top, 110004);
  EXPECT_EQ(band.front().Pieces[0].Text, "Absatz 9168");
  EXPECT_TRUE(layout.LinesIn(120000, 50).empty());
  EXPECT_EQ(layout.LinesIn(-10, 11).size(), 1u);
}

TEST(TextLayout, HostileSizesStayBounded) {
  const TTextLayout layout =
      Lay("{\\rtf1\\li99999999\\ri99999999\\fi-99999999\\sb99999999\\fs99999 x\\par}", 50);
  ASSERT_EQ(layout.Lines().size(), 1u);
  EXPECT_LE(layout.Lines()[0].Height, 400);
  EXPECT_GE(layout.Lines()[0].Pieces[0].X, 0);
  EXPECT_EQ(Lay("{\\rtf1 x}", 0).Lines().size(), 1u);
}

}  // namespace
}  // namespace pakton
