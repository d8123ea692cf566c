// The bridge between Qt's text document and the styled-text model: a document typed in the
// editor comes back from the RTF the writer stores exactly as it was.

#include "gui/RichTextBridge.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <functional>
#include <map>

#include "documents/RtfReader.h"
#include "documents/RtfWriter.h"

namespace pakton {
namespace {

// Every property the editor offers, as effective values, block by block.
QString Describe(const QTextDocument& document) {
  QString out;
  // Numbers the lists in the order they first appear, because list pointers of two documents can't
  // be compared. The size is taken before the insertion, so the first list gets 0. A block that
  // returns to an earlier list finds its old number: outer, inner, outer reads 0, 1, 0, where a
  // wrongly started third list would read 2.
  std::map<const QTextList*, int> lists;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextBlockFormat format = block.blockFormat();
    // The mask drops the vertical alignment bits, so they cannot make two equal paragraphs look
    // different.
    out += QStringLiteral("[align %1 margins %2/%3/%4/%5/%6")
               .arg(int(format.alignment() & Qt::AlignHorizontal_Mask))
               .arg(format.leftMargin()).arg(format.rightMargin()).arg(format.textIndent())
               .arg(format.topMargin()).arg(format.bottomMargin());
    if (const QTextList* list = block.textList())
      out += QStringLiteral(" list#%1 level %2").arg(lists.emplace(list, int(lists.size())).first->second).arg(list->format().indent());
    // Each stop is written as position and type, so a left tab at 48 pixels reads "tab 48:0".
    for (const QTextOption::Tab& tab : format.tabPositions())
      out += QStringLiteral(" tab %1:%2").arg(tab.position).arg(int(tab.type));
    out += QStringLiteral("]");
    // A Qt fragment ends where the character format changes. Text that comes back split into more
    // formats than were typed therefore gives another description, even if each piece looks right.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      const QStringList families = f.fontFamilies().toStringList();
      // A run without a size of its own takes the document's default size, so both documents need
      // the same default font to be comparable. An unset brush is written as "-", which keeps "no
      // colour" distinct from an explicit black.
      out += QStringLiteral(" '%1'{%2 %3pt w%4 i%5 u%6 s%7 va%8 fg%9 bg%10 href %11}")
                 .arg(it.fragment().text(), families.value(0))
                 .arg(f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : document.defaultFont().pointSizeF())
                 .arg(f.fontWeight()).arg(f.fontItalic()).arg(f.fontUnderline()).arg(f.fontStrikeOut())
                 .arg(int(f.verticalAlignment()))
                 .arg(f.foreground().style() == Qt::NoBrush ? QStringLiteral("-") : f.foreground().color().name())
                 .arg(f.background().style() == Qt::NoBrush ? QStringLiteral("-") : f.background().color().name())
                 .arg(f.isAnchor() ? f.anchorHref() : QString());
    }
    out += QLatin1Char('\n');
  }
  return out;
}

// The size is set explicitly and equals the 12 points of the round trip's default font, so a run
// describes the same whether its size is stored or inherited.
QTextCharFormat Plain() {
  QTextCharFormat format;
  format.setFontPointSize(12);
  return format;
}

// Starts from Plain(), so a case states only what differs; a size set in the change replaces the
// 12 points.
QTextCharFormat With(const std::function<void(QTextCharFormat&)>& change) {
  QTextCharFormat format = Plain();
  change(format);
  return format;
}

QTextBlockFormat Block(const std::function<void(QTextBlockFormat&)>& change) {
  QTextBlockFormat format;
  change(format);
  return format;
}

using TTyping = std::function<void(QTextCursor&)>;

// Name becomes part of the test's name, so it must be unique and consist of letters, digits or
// underscores. Type receives a cursor in an empty document.
struct TBridgeCase {
  const char* Name;
  TTyping Type;
};

// Margins are whole twips in pixels (15 twips to the pixel), as the editor's buttons set them.
const TBridgeCase kCases[] = {
    {"BoldItalicUnderlineStrike",
     [](QTextCursor& c) {
       c.insertText("normal ", Plain());
       c.insertText("fett ", With([](auto& f) { f.setFontWeight(QFont::Bold); }));
       c.insertText("kursiv ", With([](auto& f) { f.setFontItalic(true); }));
       c.insertText("unter ", With([](auto& f) { f.setFontUnderline(true); }));
       c.insertText("durch", With([](auto& f) { f.setFontStrikeOut(true); f.setFontWeight(QFont::Bold); }));
     }},
    {"ColoursFontsAndSizes",
     [](QTextCursor& c) {
       c.insertText("Kastanie ", With([](auto& f) { f.setForeground(QColor(0x80, 0, 0)); }));
       c.insertText("Limone auf Gelb ", With([](auto& f) {
         f.setForeground(QColor(0, 0xff, 0));
         f.setBackground(QColor(0xff, 0xff, 0));
       }));
       // RTF counts font sizes in half points, so 10.5 is stored as 21; rounding to whole points
       // would show up here.
       c.insertText("Courier 10,5 ", With([](auto& f) { f.setFontFamilies({"Courier New"}); f.setFontPointSize(10.5); }));
       c.insertText("groß", With([](auto& f) { f.setFontPointSize(28); }));
     }},
    {"SubAndSuperscript",
     [](QTextCursor& c) {
       c.insertText("H", Plain());
       c.insertText("2", With([](auto& f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); }));
       c.insertText("O und x", Plain());
       c.insertText("2", With([](auto& f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); }));
     }},
    {"BulletsNestedAndResumed",
     [](QTextCursor& c) {
       c.insertText("Einleitung", Plain());
       c.insertBlock();
       QTextListFormat outer;
       outer.setStyle(QTextListFormat::ListDisc);
       outer.setIndent(1);
       // Creating a list takes the cursor's current block into it, which is why the block is
       // inserted first and the list made afterwards.
       QTextList* first = c.createList(outer);
       c.insertText("eins", Plain());
       c.insertBlock();
       QTextListFormat inner;
       inner.setStyle(QTextListFormat::ListCircle);
       inner.setIndent(2);
       c.createList(inner);
       c.insertText("eins-a", Plain());
       c.insertBlock();
       // insertBlock() without a format copies the current block's format, list membership
       // included, so the new block starts in the inner list. Adding it to the first list resumes
       // that list instead of beginning a third one.
       first->add(c.block());
       c.insertText("zwei", Plain());
       // A fresh block format belongs to no list, so the closing paragraph leaves the bullets.
       c.insertBlock(QTextBlockFormat());
       c.insertText("Schluss", Plain());
     }},
    {"IndentsAlignmentAndSpacing",
     [](QTextCursor& c) {
       // The first block already exists and gets its format set; later ones bring theirs along. 48
       // pixels are 720 twips, and the indent of -24 pixels starts the first line at 24 pixels
       // from the left.
       c.setBlockFormat(Block([](auto& b) { b.setLeftMargin(48); b.setRightMargin(24); b.setTextIndent(-24); }));
       c.insertText("eingerückt mit hängender erster Zeile", Plain());
       c.insertBlock(Block([](auto& b) { b.setAlignment(Qt::AlignHCenter); b.setTopMargin(8); b.setBottomMargin(4); }));
       c.insertText("zentriert", Plain());
       c.insertBlock(Block([](auto& b) { b.setAlignment(Qt::AlignRight); }));
       c.insertText("rechts", Plain());
       c.insertBlock(Block([](auto& b) { b.setAlignment(Qt::AlignJustify); }));
       c.insertText("Blocksatz", Plain());
     }},
    {"TabStopsOfEveryKind",
     [](QTextCursor& c) {
       c.setBlockFormat(Block([](auto& b) {
         b.setTabPositions({QTextOption::Tab(48, QTextOption::LeftTab), QTextOption::Tab(192, QTextOption::CenterTab),
                            QTextOption::Tab(288, QTextOption::RightTab),
                            QTextOption::Tab(336, QTextOption::DelimiterTab, QLatin1Char(','))});
       }));
       c.insertText("a\tMitte\tRechts\t12,50", Plain());
       // Without a new format this block would inherit the four tab stops; the default one checks
       // that tabs in the text survive without stops.
       c.insertBlock(QTextBlockFormat());
       c.insertText("ohne\tStopps", Plain());
     }},
    {"LinksAndLineBreaks",
     [](QTextCursor& c) {
       c.insertText("Siehe ", Plain());
       c.insertText("Beispiel", With([](auto& f) {
         f.setAnchor(true);
         // The quotes and the ampersand are deliberate: an RTF hyperlink field encloses its
         // address in quotes, so inner ones must not end it early.
         f.setAnchorHref("https://www.example.com/a?b=1&c=\"2\"");
         f.setFontUnderline(true);
         f.setForeground(QColor(0, 0, 0xff));
       }));
       // The line separator breaks the line inside the same block, so it has to come back as a
       // line break and not as a new paragraph.
       c.insertText(QStringLiteral(" oder") + QChar::LineSeparator + QStringLiteral("schreiben: "), Plain());
       // This link has neither underline nor colour, unlike the one before it, so a reader that
       // gave links a standard look would fail here.
       c.insertText("Post", With([](auto& f) { f.setAnchor(true); f.setAnchorHref("mailto:anna@example.com"); }));
     }},
    {"GreekCjkAndEuro",
     [](QTextCursor& c) {
       // Greek, Chinese, Japanese and Korean together fit no single Windows code page, so the text
       // survives only if characters are stored independently of one.
       c.insertText(QStringLiteral("Ελληνικά καλημέρα "), Plain());
       c.insertText(QStringLiteral("中文 日本語 한국어 "), With([](auto& f) { f.setFontWeight(QFont::Bold); }));
       c.insertText(QStringLiteral("Preis 20 € — «ß»"), Plain());
     }},
};

class RichTextBridgeRoundTrip : public ::testing::TestWithParam<TBridgeCase> {};

// Checks the way in two stages: first that the model survives writing and reading RTF, then that
// the document rebuilt from it matches the typed one. A failure of the first comparison points to
// the reader or writer, one of the second alone to the bridge.
TEST_P(RichTextBridgeRoundTrip, DocumentThroughRtfComesBackTheSame) {
  QTextDocument typed;
  typed.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));
  QTextCursor cursor(&typed);
  GetParam().Type(cursor);

  const TRichText stored = DocumentToRichText(typed);
  const std::string rtf = WriteRtf(stored);
  const TRichText read = ReadRtf(rtf);
  EXPECT_EQ(read, stored) << rtf;

  QTextDocument shown;
  shown.setDefaultFont(typed.defaultFont());
  RichTextToDocument(read, shown);
  EXPECT_EQ(Describe(shown).toStdString(), Describe(typed).toStdString()) << rtf;
  EXPECT_EQ(shown.toPlainText(), typed.toPlainText());
}

INSTANTIATE_TEST_SUITE_P(Editing, RichTextBridgeRoundTrip, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.Name); });

// Tables come from opened files; Qt keeps empty blocks around them that are no paragraphs.
TEST(RichTextBridge, TablesKeepTheirCellsAndTheParagraphsAround) {
  // Builds one paragraph inside a table cell. Paragraphs with the same row and column share a
  // cell, as A1 and A2 do below. Empty words append nothing, so an empty cell is a paragraph
  // without text.
  const auto table = [](int row, int column, int edge, const char* words) {
    TRichParagraph paragraph;
    paragraph.Cell = {.Row = row, .Column = column, .RightEdge = edge};
    if (*words != '\0') paragraph.Append(words, {});
    return paragraph;
  };
  TRichParagraph after;
  after.Append("Danach", {});
  // The three texts put the table before a paragraph, after one, and alone in the document, so
  // Qt's extra blocks occur at either end. Edges of 0 must come back as 0.
  const std::vector<TRichText> texts{
      {{table(0, 0, 1500, "A1"), table(0, 0, 1500, "A2"), table(0, 1, 3000, "B"), table(1, 0, 1500, "C"),
        table(1, 1, 3000, ""), after}},
      {{after, table(0, 0, 0, "x"), table(0, 1, 0, "y")}},
      {{table(0, 0, 900, "erste"), table(1, 0, 900, "zweite")}},
  };
  for (const TRichText& text : texts) {
    QTextDocument document;
    RichTextToDocument(text, document);
    EXPECT_EQ(DocumentToRichText(document), text) << WriteRtf(text);
  }
}

TEST(RichTextBridge, EmptyDocumentAndNormalizedPaste) {
  QTextDocument empty;
  // A new QTextDocument already holds one empty block, which must not be counted as a paragraph.
  EXPECT_TRUE(DocumentToRichText(empty).Paragraphs.empty());

  // What the model cannot hold goes: numbers become bullets, an image its placeholder.
  QTextDocument pasted;
  pasted.setHtml(QStringLiteral("<ol><li>eins</li><li>zwei</li></ol><p>Bild <img src=\"x.png\"> <b>fett</b></p>"));
  NormalizeDocument(pasted);
  const TRichText text = DocumentToRichText(pasted);
  ASSERT_EQ(text.Paragraphs.size(), 3u);
  EXPECT_TRUE(text.Paragraphs[0].Format.Bullet);
  EXPECT_TRUE(text.Paragraphs[1].Format.Bullet);
  EXPECT_EQ(RichTextToPlainText(text), "eins\nzwei\nBild " + std::string(kPictureText) + " fett");
  // Both items must still share one list object; a separate list for each bullet would pass the
  // checks above.
  EXPECT_EQ(pasted.begin().textList(), pasted.begin().next().textList());
  EXPECT_EQ(DocumentToRichText(pasted), text);
}

}  // namespace
}  // namespace pakton

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Has to happen before the application object is built, since that is when Qt picks its platform
  // plugin. A value set by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
