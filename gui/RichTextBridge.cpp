/*
 * Translates between a QTextDocument and the TRichText model, a flat list of paragraphs in which
 * table cells are marked by row and column. Reading walks the root frame, turns blocks and table
 * cells into paragraphs and drops the empty blocks Qt keeps around tables. Writing clears the
 * document and lets TDocumentBuilder refill it with one moving cursor, regrouping neighbouring
 * cell paragraphs into tables and bullets into lists. The two directions mirror each other in
 * units, list levels and line breaks, so a change to one usually needs its counterpart in the
 * other.
 */
#include "gui/RichTextBridge.h"

#include <QBrush>
#include <QFont>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <map>

#include "gui/QtConvert.h"

namespace pakton {

namespace {

// An inch has 1440 twips and 96 pixels here, which makes 15 twips to the pixel.
constexpr double kTwipsPerPixel = 1440.0 / 96.0;
constexpr int kMaxListLevel = 8;
constexpr int kMinFontSize = 2;     // half-points
constexpr int kMaxFontSize = 3276;
// Used only when writing: on reading, a delimiter tab becomes a decimal one whatever its delimiter
// is.
const QChar kDecimalTab = QLatin1Char(',');

TRichColor ToRichColor(const QColor& color) {
  return {static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
          static_cast<uint8_t>(color.blue())};
}

QColor ToColor(const TRichColor& color) { return QColor(color.Red, color.Green, color.Blue); }

// Keeps "no colour set" apart from black: a missing property or an empty brush gives nullopt, and
// ToQtCharFormat then leaves the property unset again.
std::optional<TRichColor> BrushColor(const QTextFormat& format, int property) {
  if (!format.hasProperty(property)) return std::nullopt;
  const QBrush brush = format.brushProperty(property);
  if (brush.style() == Qt::NoBrush) return std::nullopt;
  return ToRichColor(brush.color());
}

// ---- document to model

TCharFormat ToCharFormat(const QTextCharFormat& format) {
  TCharFormat result;
  const QStringList families = format.fontFamilies().toStringList();
  // The model holds one family, so fallback families after the first are lost.
  if (!families.isEmpty()) result.FontFamily = ToUtf8(families.first());
  // Points become half-points: 10.5 pt is stored as 21, and 0.3 pt is raised to the minimum of 2.
  // Without a point size the model's default stays.
  if (format.hasProperty(QTextFormat::FontPointSize))
    result.FontSize = std::clamp(static_cast<int>(std::lround(format.fontPointSize() * 2)), kMinFontSize, kMaxFontSize);
  // Weights from DemiBold up count as bold and are written back as plain Bold.
  result.Bold = format.fontWeight() >= QFont::DemiBold;
  result.Italic = format.fontItalic();
  result.Underline = format.fontUnderline();
  result.StrikeOut = format.fontStrikeOut();
  switch (format.verticalAlignment()) {
    case QTextCharFormat::AlignSubScript: result.Position = TVerticalPosition::vpSubscript; break;
    case QTextCharFormat::AlignSuperScript: result.Position = TVerticalPosition::vpSuperscript; break;
    default: break;
  }
  result.TextColor = BrushColor(format, QTextFormat::ForegroundBrush);
  result.BackColor = BrushColor(format, QTextFormat::BackgroundBrush);
  return result;
}

TAlignment ToAlignment(Qt::Alignment alignment) {
  // The horizontal mask includes AlignAbsolute, so that flag is removed to let the comparisons
  // below match exactly.
  const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute;
  if (horizontal == Qt::AlignHCenter) return TAlignment::taCenter;
  if (horizontal == Qt::AlignRight) return TAlignment::taRight;
  if (horizontal == Qt::AlignJustify) return TAlignment::taJustify;
  return TAlignment::taLeft;
}

TTabKind ToTabKind(QTextOption::TabType type) {
  switch (type) {
    case QTextOption::LeftTab: break;
    case QTextOption::CenterTab: return TTabKind::tkCenter;
    case QTextOption::RightTab: return TTabKind::tkRight;
    case QTextOption::DelimiterTab: return TTabKind::tkDecimal;
  }
  return TTabKind::tkLeft;
}

TParagraphFormat ToParagraphFormat(const QTextBlock& block) {
  const QTextBlockFormat format = block.blockFormat();
  TParagraphFormat result;
  result.Alignment = ToAlignment(format.alignment());
  result.LeftIndent = PixelsToTwips(format.leftMargin());
  result.RightIndent = PixelsToTwips(format.rightMargin());
  result.FirstLineIndent = PixelsToTwips(format.textIndent());
  result.SpaceBefore = PixelsToTwips(format.topMargin());
  result.SpaceAfter = PixelsToTwips(format.bottomMargin());
  if (const QTextList* list = block.textList()) {
    result.Bullet = true;
    // Qt counts list indents from 1 and the model counts levels from 0; SetList adds the 1 again.
    // Whatever style the list has, it is read as a bullet.
    result.ListLevel = std::clamp(list->format().indent() - 1, 0, kMaxListLevel);
  }
  for (const QTextOption::Tab& tab : format.tabPositions())
    result.TabStops.push_back({PixelsToTwips(tab.position), ToTabKind(tab.type)});
  // The model's stops are put in order of position, since Qt's list may hold them in another
  // order.
  std::sort(result.TabStops.begin(), result.TabStops.end(),
            [](const TTabStop& a, const TTabStop& b) { return a.Position < b.Position; });
  return result;
}

TRichParagraph ToParagraph(const QTextBlock& block) {
  TRichParagraph paragraph;
  paragraph.Format = ToParagraphFormat(block);
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (!fragment.isValid()) continue;
    QString text = fragment.text();
    // A line break inside a paragraph is U+2028 in Qt and '\n' in the model; AddParagraph does the
    // reverse.
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    const QTextCharFormat format = fragment.charFormat();
    const std::string link = format.isAnchor() ? ToUtf8(format.anchorHref()) : std::string();
    paragraph.Append(ToUtf8(text), ToCharFormat(format), link);
  }
  return paragraph;
}

// Right edges of the columns in twips, when the table gives fixed widths; else 0.
std::vector<int> ColumnEdges(const QTextTable& table) {
  std::vector<int> edges(static_cast<size_t>(table.columns()), 0);
  const QList<QTextLength> widths = table.format().columnWidthConstraints();
  // Widths count only if there is one for each column, and a single column without a fixed width
  // below sets all edges back to 0.
  if (widths.size() != table.columns()) return edges;
  int edge = 0;
  for (int column = 0; column < table.columns(); ++column) {
    if (widths[column].type() != QTextLength::FixedLength) return std::vector<int>(edges.size(), 0);
    // Edges add up from the left: fixed widths of 100 and 50 pixels give 1500 and 2250 twips.
    edge += PixelsToTwips(widths[column].rawValue());
    edges[static_cast<size_t>(column)] = edge;
  }
  return edges;
}

// Writes a table's cells row by row, each block as a paragraph with its cell's position. nextRow
// runs on across tables, because AddTable tells rows apart by a change of number: if the next
// table started at 0 again, its first row could fuse with the row before it. An empty cell still
// has one block, so it yields an empty paragraph and keeps its place.
void AppendTable(const QTextTable& table, int& nextRow, TRichText& text) {
  const std::vector<int> edges = ColumnEdges(table);
  for (int row = 0; row < table.rows(); ++row, ++nextRow) {
    for (int column = 0; column < table.columns(); ++column) {
      const QTextTableCell cell = table.cellAt(row, column);
      if (cell.row() != row || cell.column() != column) continue;  // covered by a span
      for (auto it = cell.begin(); !it.atEnd(); ++it) {
        // A frame nested in the cell has no current block and is passed over.
        if (!it.currentBlock().isValid()) continue;
        TRichParagraph paragraph = ToParagraph(it.currentBlock());
        paragraph.Cell = {.Row = nextRow, .Column = column, .RightEdge = edges[static_cast<size_t>(column)]};
        text.Paragraphs.push_back(std::move(paragraph));
      }
    }
  }
}

// Qt keeps a block before and after every table; an empty one there is no paragraph.
bool IsFrameFiller(const QTextBlock& block, bool nextToTable) {
  // length() counts the block's end mark, so 1 means no text. An empty list item is kept, since
  // its bullet shows.
  return nextToTable && block.length() <= 1 && !block.textList();
}

// ---- model to document

QTextCharFormat ToQtCharFormat(const TCharFormat& format, const std::string& link) {
  QTextCharFormat result;
  if (!format.FontFamily.empty()) result.setFontFamilies({ToQString(format.FontFamily)});
  // Dividing by 2.0 keeps half points: 21 becomes 10.5.
  result.setFontPointSize(format.FontSize / 2.0);
  result.setFontWeight(format.Bold ? QFont::Bold : QFont::Normal);
  result.setFontItalic(format.Italic);
  result.setFontUnderline(format.Underline);
  result.setFontStrikeOut(format.StrikeOut);
  switch (format.Position) {
    case TVerticalPosition::vpNormal: break;
    case TVerticalPosition::vpSubscript: result.setVerticalAlignment(QTextCharFormat::AlignSubScript); break;
    case TVerticalPosition::vpSuperscript: result.setVerticalAlignment(QTextCharFormat::AlignSuperScript); break;
  }
  if (format.TextColor) result.setForeground(ToColor(*format.TextColor));
  if (format.BackColor) result.setBackground(ToColor(*format.BackColor));
  if (!link.empty()) {
    result.setAnchor(true);
    result.setAnchorHref(ToQString(link));
  }
  return result;
}

Qt::Alignment ToQtAlignment(TAlignment alignment) {
  switch (alignment) {
    case TAlignment::taLeft: break;
    case TAlignment::taCenter: return Qt::AlignHCenter;
    case TAlignment::taRight: return Qt::AlignRight;
    case TAlignment::taJustify: return Qt::AlignJustify;
  }
  return Qt::AlignLeft;
}

QTextOption::Tab ToQtTab(const TTabStop& stop) {
  switch (stop.Kind) {
    case TTabKind::tkLeft: break;
    case TTabKind::tkCenter: return {TwipsToPixels(stop.Position), QTextOption::CenterTab};
    case TTabKind::tkRight: return {TwipsToPixels(stop.Position), QTextOption::RightTab};
    case TTabKind::tkDecimal: return {TwipsToPixels(stop.Position), QTextOption::DelimiterTab, kDecimalTab};
  }
  return {TwipsToPixels(stop.Position), QTextOption::LeftTab};
}

QTextBlockFormat ToQtBlockFormat(const TParagraphFormat& format) {
  QTextBlockFormat result;
  result.setAlignment(ToQtAlignment(format.Alignment));
  result.setLeftMargin(TwipsToPixels(format.LeftIndent));
  result.setRightMargin(TwipsToPixels(format.RightIndent));
  result.setTextIndent(TwipsToPixels(format.FirstLineIndent));
  result.setTopMargin(TwipsToPixels(format.SpaceBefore));
  result.setBottomMargin(TwipsToPixels(format.SpaceAfter));
  QList<QTextOption::Tab> tabs;
  for (const TTabStop& stop : format.TabStops) tabs.append(ToQtTab(stop));
  // Without stops of its own the paragraph leaves the property unset, so Qt's default tab distance
  // applies.
  if (!tabs.isEmpty()) result.setTabPositions(tabs);
  return result;
}

// Fills the document paragraph by paragraph. The cursor stands in an empty block that the
// next paragraph takes (the document's first one, or the one Qt keeps after a table).
class TDocumentBuilder {
public:
  // Expects a cleared document: FFresh starts out true, which claims its single block for the
  // first paragraph.
  explicit TDocumentBuilder(QTextDocument& document) : FCursor(&document) {}

  // Takes a whole stretch of neighbouring table paragraphs at once, because AddTable must know the
  // number of rows and columns before it can insert the table.
  void Build(const std::vector<TRichParagraph>& paragraphs) {
    for (size_t i = 0; i < paragraphs.size();) {
      if (paragraphs[i].Cell.InTable()) {
        size_t end = i;
        while (end < paragraphs.size() && paragraphs[end].Cell.InTable()) ++end;
        AddTable(paragraphs, i, end);
        i = end;
      } else {
        NextBlock();
        AddParagraph(paragraphs[i++]);
      }
    }
  }

private:
  void NextBlock() {
    // An unused block is taken as it is; otherwise a new one is opened. Clearing the flag here
    // makes the following paragraph open its own.
    if (!std::exchange(FFresh, false)) FCursor.insertBlock();
  }

  void AddParagraph(const TRichParagraph& paragraph) {
    // Replaces what insertBlock copied from the previous block, list membership included. It must
    // come before SetList, because membership is kept in the block format and would be
    // overwritten.
    FCursor.setBlockFormat(ToQtBlockFormat(paragraph.Format));
    SetList(paragraph.Format);
    // Qt draws the bullet with the block's character format, so it takes the look of the first
    // run, but not its link.
    if (!paragraph.Runs.empty()) FCursor.setBlockCharFormat(ToQtCharFormat(paragraph.Runs.front().Format, {}));
    for (const TRichRun& run : paragraph.Runs) {
      QString text = ToQString(run.Text);
      // insertText would start a new block at each '\n' and split the paragraph.
      text.replace(QLatin1Char('\n'), QChar::LineSeparator);
      FCursor.insertText(text, ToQtCharFormat(run.Format, run.Link));
    }
  }

  // Consecutive bullets of one level share a list, so that Qt draws them as one.
  void SetList(const TParagraphFormat& format) {
    if (!format.Bullet) {
      FLists.clear();
      return;
    }
    const int level = std::clamp(format.ListLevel, 0, kMaxListLevel);
    // Returning to a level closes the deeper ones. For levels 0, 1, 0, 1 the second 0 rejoins the
    // first list, while the last 1 gets a list of its own.
    FLists.erase(FLists.upper_bound(level), FLists.end());
    if (const auto found = FLists.find(level); found != FLists.end()) {
      found->second->add(FCursor.block());
      return;
    }
    QTextListFormat list;
    list.setStyle(level % 2 == 0 ? QTextListFormat::ListDisc : QTextListFormat::ListCircle);
    // Level 0 gets indent 1, which ToParagraphFormat turns back into level 0.
    list.setIndent(level + 1);
    FLists[level] = FCursor.createList(list);
  }

  // Inserts one table for the paragraphs from first up to, but not including, end. Their row
  // numbers need not start at 0 or be without gaps: each change of number counts as a new row, so
  // 4, 4, 7 gives a table of two rows.
  void AddTable(const std::vector<TRichParagraph>& paragraphs, size_t first, size_t end) {
    std::vector<int> rows;
    int columns = 1;
    for (size_t i = first; i < end; ++i) {
      if (rows.empty() || rows.back() != paragraphs[i].Cell.Row) rows.push_back(paragraphs[i].Cell.Row);
      columns = std::max(columns, paragraphs[i].Cell.Column + 1);
    }
    // The table follows the cursor's block; an unused one stays in front as Qt's filler.
    FLists.clear();
    QTextTable* table = FCursor.insertTable(static_cast<int>(rows.size()), columns, TableFormat(paragraphs, first, end, columns));
    std::map<std::pair<int, int>, bool> started;
    int row = -1;
    for (size_t i = first; i < end; ++i) {
      const TTableCell& cell = paragraphs[i].Cell;
      if (i == first || paragraphs[i - 1].Cell.Row != cell.Row) ++row;
      const int column = std::max(cell.Column, 0);
      // A new cell already holds an empty block for its first paragraph. Further ones are inserted
      // at the cursor, so the paragraphs of a cell must follow one another.
      if (!std::exchange(started[{row, column}], true)) FCursor = table->cellAt(row, column).firstCursorPosition();
      else FCursor.insertBlock();
      AddParagraph(paragraphs[i]);
    }
    // From the table's last position the next block is the one Qt keeps after the table. Marking
    // it fresh lets the next paragraph use it, so no empty line appears between them.
    FCursor = table->lastCursorPosition();
    FCursor.movePosition(QTextCursor::NextBlock);
    FFresh = true;
  }

  // Fixed column widths from the first row that knows all its edges.
  static QTextTableFormat TableFormat(const std::vector<TRichParagraph>& paragraphs, size_t first, size_t end,
                                      int columns) {
    QTextTableFormat format;
    format.setCellPadding(2);
    format.setBorder(1);
    std::vector<int> edges(static_cast<size_t>(columns), 0);
    const int firstRow = paragraphs[first].Cell.Row;
    // Only the first paragraph's row is read; a column without a paragraph there keeps edge 0.
    for (size_t i = first; i < end && paragraphs[i].Cell.Row == firstRow; ++i)
      edges[static_cast<size_t>(std::max(paragraphs[i].Cell.Column, 0))] = paragraphs[i].Cell.RightEdge;
    QList<QTextLength> widths;
    int left = 0;
    for (const int edge : edges) {
      // Edges must rise from column to column, or the table goes without fixed widths. 1500 and
      // 2250 give 100 and 50 pixels, while 1500 and 0 give none.
      if (edge <= left) return format;
      widths.append(QTextLength(QTextLength::FixedLength, TwipsToPixels(edge - left)));
      left = edge;
    }
    format.setColumnWidthConstraints(widths);
    return format;
  }

  QTextCursor FCursor;
  bool FFresh = true;
  std::map<int, QTextList*> FLists;
};

}  // namespace

double TwipsToPixels(int twips) { return twips / kTwipsPerPixel; }

// Rounds to the nearest twip, also below zero: a hanging indent of -18 pixels is -270.
int PixelsToTwips(double pixels) { return static_cast<int>(std::lround(pixels * kTwipsPerPixel)); }

TRichText DocumentToRichText(const QTextDocument& document) {
  // The root frame's blocks and tables in order; a table is null in blocks' places.
  std::vector<std::pair<QTextBlock, const QTextTable*>> items;
  // Collected before converting, because whether an empty block is filler depends on the items on
  // both sides of it. Frames other than tables match neither branch and are left out.
  for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
    if (const auto* table = qobject_cast<const QTextTable*>(it.currentFrame())) items.emplace_back(QTextBlock(), table);
    else if (it.currentBlock().isValid()) items.emplace_back(it.currentBlock(), nullptr);
  }
  TRichText text;
  int nextRow = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].second != nullptr) {
      AppendTable(*items[i].second, nextRow, text);
      continue;
    }
    // Qt keeps a block in front of a table that opens the document or follows another one,
    // and after a table that closes it; empty, they are no paragraphs.
    const bool beforeTable = i + 1 < items.size() && items[i + 1].second != nullptr && (i == 0 || items[i - 1].second);
    // An empty block between text and a table meets neither condition and stays a paragraph, as
    // does one between a table and text.
    const bool closing = i + 1 == items.size() && i > 0 && items[i - 1].second != nullptr;
    if (IsFrameFiller(items[i].first, beforeTable || closing)) continue;
    text.Paragraphs.push_back(ToParagraph(items[i].first));
  }
  // A document is never without a paragraph; one empty one is an empty document.
  if (text.Paragraphs.size() == 1 && text.Paragraphs[0] == TRichParagraph{}) text.Paragraphs.clear();
  return text;
}

void RichTextToDocument(const TRichText& text, QTextDocument& document) {
  document.clear();
  // An empty text adds no paragraph, so the document's remaining block gets its plain format here.
  QTextCursor(&document).setBlockFormat(QTextBlockFormat());
  TDocumentBuilder(document).Build(text.Paragraphs);
  // Keeps undo from stepping back through the rebuilding into a half-filled document.
  document.clearUndoRedoStacks();
}

// Reduces the document to what the model can hold. The model is complete before the document is
// cleared, so reading and writing the same one is no conflict; its undo history is lost.
void NormalizeDocument(QTextDocument& document) { RichTextToDocument(DocumentToRichText(document), document); }

}  // namespace pakton
