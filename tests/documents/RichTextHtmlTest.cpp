/*
 * Compares the HTML written for small hand-built rich texts with the exact expected string. The
 * texts are put together directly from paragraphs and runs, without a reader, so that each
 * difference points at the writer. Spacing, tag order and escaping all count in the comparison.
 */
#include "documents/RichTextHtml.h"

#include <gtest/gtest.h>

#include "RichTextTestSupport.h"

namespace pakton {
namespace {

using test::Rgb;

TEST(RichTextHtml, WritesTheHelpViewSubset) {
  TRichText text;
  TRichParagraph& title = text.Paragraphs.emplace_back();
  title.Format.Alignment = TAlignment::taCenter;
  title.Append("Vorschau <&>", {.FontFamily = "Tahoma", .FontSize = 22, .Bold = true,
                                .TextColor = Rgb(255, 0, 0)});
  TRichParagraph& body = text.Paragraphs.emplace_back();
  body.Append("H", {});
  body.Append("2", {.Position = TVerticalPosition::vpSubscript});
  // Covers whitespace that HTML would collapse: the second of two spaces becomes &nbsp;, the tab
  // four of them, and the newline a <br>.
  body.Append("O  a\tb\nc ", {.Italic = true, .Underline = true});
  body.Append("Link", {.FontFamily = "Times New Roman", .FontSize = 48}, "https://example.com/?a=1&b=\"");
  // An empty paragraph is written as &nbsp;, so that its line keeps its height. It shares one <p>
  // with the paragraph before it, joined by <br>, whereas the right-aligned one needs its own.
  text.Paragraphs.emplace_back();
  TRichParagraph& right = text.Paragraphs.emplace_back();
  right.Format = {.Alignment = TAlignment::taRight, .Bullet = true};
  right.Append("r", {.FontFamily = "Courier New"});

  EXPECT_EQ(RichTextToHtml(text),
            "<center><font face=\"helvetica\" size=\"2.52\" color=\"#ff0000\"><b>"
            "Vorschau &lt;&amp;&gt;</b></font></center>\n"
            "<p>H<font size=\"0.78\"><sub>2</sub></font>"
            "<i><u>O &nbsp;a&nbsp;&nbsp;&nbsp;&nbsp;b<br>c </u></i>"
            "<font face=\"times\" size=\"6.80\"><a href=\"https://example.com/?a=1&amp;b=&quot;\">"
            "Link</a></font><br>\n"
            "&nbsp;</p>\n"
            "<p align=\"right\">\xE2\x80\xA2&nbsp;<font face=\"courier\">r</font></p>\n");
}

// The view misplaces words of right-aligned lines in a larger font.
TEST(RichTextHtml, RightAlignedLargeTextIsShownLeftAligned) {
  TRichText text;
  TRichParagraph& paragraph = text.Paragraphs.emplace_back();
  paragraph.Format.Alignment = TAlignment::taRight;
  paragraph.Append("x", {.FontSize = 28});
  EXPECT_EQ(RichTextToHtml(text), "<p><font size=\"3.85\">x</font></p>\n");
}

TEST(RichTextHtml, LinksThatCouldStartProgramsAreNotLinked) {
  TRichText text;
  // The target is set directly on the run, so the writer has to filter it itself; the text
  // remains.
  text.Paragraphs.emplace_back().Append("x", {}, "file:///etc/passwd");
  EXPECT_EQ(RichTextToHtml(text), "<p>x</p>\n");
}

TEST(RichTextHtml, SizesFollowTheBaseSize) {
  TRichText text;
  text.Paragraphs.emplace_back().Append("x", {.FontSize = 20});
  // A size equal to the base needs no font tag, while the same 20 against a base of 24 is written
  // as size 2.00.
  EXPECT_EQ(RichTextToHtml(text, 20), "<p>x</p>\n");
  EXPECT_EQ(RichTextToHtml(text, 24), "<p><font size=\"2.00\">x</font></p>\n");
}

}  // namespace
}  // namespace pakton
