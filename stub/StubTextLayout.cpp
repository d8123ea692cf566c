/*
 * Turns styled paragraphs into lines of text pieces with pixel positions. TTextLayout has a
 * TLayoutBuilder walk the paragraphs; it sends table rows to AddRow and lays out single paragraphs
 * with a TParagraphFiller each. The filler gathers characters into segments, segments into words
 * and words into the pieces of a line, which FinishLine stores as a TLineBox. A running y is
 * handed from step to step, so the lines come out ordered by Top, which the binary searches of
 * LinesIn and thereby LinkAt rely on.
 */
#include "StubTextLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

#include "platform/Unicode.h"

namespace pakton {

namespace {

constexpr int kTabTwips = 720;         // the default tab stops of word processors
constexpr int kListIndentTwips = 360;  // per list level, where a list paragraph has no indent
constexpr int kCellPaddingTwips = 60;
constexpr int kMaxFontPixels = 288;    // larger sizes only serve to stall the view
constexpr int kMaxSpacingPixels = 1000;
constexpr int kMaxHeight = 1 << 29;    // a document taller than this is cut off
// Paragraphs of columns beyond this limit join the last column.
constexpr size_t kMaxColumns = 64;
constexpr std::array<std::string_view, 3> kBullets{"\u2022", "\u25E6", "\u25AA"};

// Scripts without blanks between words break between any two ideographs.
bool IsIdeograph(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x20000 && c <= 0x3FFFF);
}

// Measured text in one face and style, before it has a place on a line.
struct TSegment {
  std::string Text;
  TFontSpec Font;
  TPieceStyle Style;
  int Link = -1;
  int Offset = 0;  // below the line's baseline; negative for superscripts
  // Width and Metrics hold for the Text and Font they were measured with; after a change to
  // either, Measure has to run again.
  int Width = 0;
  TFontMetrics Metrics;
};

// Pieces that look the same and touch can be drawn as one. Where Justify has widened a gap the
// edges no longer meet, so the words stay apart and keep their places. Pictures are not joined, so
// each keeps its own frame.
bool Mergeable(const TTextPiece& left, const TTextPiece& right) {
  return !left.Style.Picture && left.Font == right.Font && left.Style == right.Style &&
         left.Link == right.Link && left.Baseline == right.Baseline &&
         left.Ascent == right.Ascent && left.Descent == right.Descent &&
         left.X + left.Width == right.X;
}

// What every paragraph of a document shares while it is laid out: options, measuring,
// the link table and the face of the text before.
class TLayoutBuilder {
public:
  TLayoutBuilder(const TLayoutOptions& options, TTextMeasurer& measurer,
                 std::vector<std::string>& links)
      : FOptions(options), FMeasurer(measurer), FLinks(links),
        FLastMetrics(measurer.Metrics(FontOf(TCharFormat{}))) {}

  int Build(const TRichText& text, std::vector<TLineBox>& lines);

  int Pixels(long long twips) const {
    // Twips are twentieths of a point: 720 at 96/72 pixels per point make 720 * 1.333 / 20 = 48
    // pixels. The clamp comes before the rounding, so that huge values from a document fit an int.
    const double pixels = static_cast<double>(twips) * FOptions.PixelsPerPoint / 20;
    return static_cast<int>(std::lround(std::clamp(pixels, -1e6, 1e6)));
  }

  TFontSpec FontOf(const TCharFormat& format) const {
    // FontSize counts half points: 24 at 96/72 pixels per point gives 16 pixels.
    const long size = std::lround(format.FontSize * FOptions.PixelsPerPoint / 2);
    return {.Family = format.FontFamily,
            .Size = static_cast<int>(std::clamp<long>(size, 1, kMaxFontPixels)),
            .Bold = format.Bold,
            .Italic = format.Italic};
  }

  // Text in format drawn in family; sub- and superscripts smaller and off the baseline.
  TSegment Segment(std::string text, const TCharFormat& format, std::string family, int link) {
    TSegment segment{.Text = std::move(text), .Font = FontOf(format), .Link = link};
    segment.Font.Family = std::move(family);
    segment.Style = {.Color = format.TextColor, .Back = format.BackColor,
                     .Underline = format.Underline, .StrikeOut = format.StrikeOut};
    const int size = segment.Font.Size;
    if (format.Position != TVerticalPosition::vpNormal) {
      // The offset is taken from the full size: at 18 pixels the text shrinks to 12 and moves 6 up
      // or 3 down.
      segment.Font.Size = std::max(1, size * 2 / 3);
      segment.Offset = format.Position == TVerticalPosition::vpSuperscript ? -size / 3 : size / 6;
    }
    Measure(segment);
    return segment;
  }

  // The framed note that stands where a picture was left out.
  TSegment PictureSegment(const TCharFormat& format, int link) {
    TSegment segment = Segment(FOptions.PictureNote, format, format.FontFamily, link);
    segment.Style.Picture = true;
    const int padding = std::max(2, segment.Font.Size / 4);
    // The padding is added to the measured values, so measuring this segment again would lose it;
    // PlaceSplit does not split pictures.
    segment.Width += 2 * padding;
    segment.Metrics.Ascent += padding;
    segment.Metrics.Descent += padding;
    return segment;
  }

  TFontMetrics MetricsOf(const TCharFormat& format) { return Segment({}, format, format.FontFamily, -1).Metrics; }

  void Measure(TSegment& segment) {
    segment.Width = FMeasurer.Width(segment.Font, segment.Text);
    segment.Metrics = FMeasurer.Metrics(segment.Font);
  }

  std::string FamilyFor(const TFontSpec& font, char32_t c) { return FMeasurer.FamilyFor(font, c); }

  int LinkIndex(const std::string& link) {
    if (link.empty()) return -1;
    // An address enters the table once, and emplace returns the old number for a known one. Runs
    // with the same address thus share a number, which lets Mergeable join them. -1 stands for no
    // link.
    const auto [found, added] = FLinkIndex.emplace(link, static_cast<int>(FLinks.size()));
    if (added) FLinks.push_back(link);
    return found->second;
  }

  // Paragraphs without text are as high as the text before them.
  TFontMetrics LastMetrics() const { return FLastMetrics; }
  void SetLastMetrics(TFontMetrics metrics) { FLastMetrics = metrics; }

private:
  void AddParagraph(const TRichParagraph& paragraph, int left, int right, int& y,
                    std::vector<TLineBox>& out);
  void AddRow(std::span<const TRichParagraph> row, int& y, std::vector<TLineBox>& lines);
  std::vector<int> ColumnEdges(std::span<const TRichParagraph> row, size_t columns) const;

  // The options, the measurer and the link table are only referred to and have to outlive the
  // builder. FOptions stays declared before FLastMetrics, whose initial value comes from FontOf,
  // which reads the options.
  const TLayoutOptions& FOptions;
  TTextMeasurer& FMeasurer;
  std::vector<std::string>& FLinks;
  std::map<std::string, int> FLinkIndex;
  TFontMetrics FLastMetrics;
};

// Fills one paragraph into lines between two edges: collects words, wraps them, aligns and
// closes each line.
class TParagraphFiller {
public:
  TParagraphFiller(TLayoutBuilder& builder, const TRichParagraph& paragraph, int left, int right,
                   int top, std::vector<TLineBox>& out)
      : FBuilder(builder), FAlignment(paragraph.Format.Alignment), FAreaLeft(left), FY(top),
        FOut(out) {
    SetIndents(paragraph.Format, left, right);
    // The height for lines without text: that of the paragraph before when there are no runs, else
    // that of the first run. Place updates it as text is set.
    FEmpty = paragraph.Runs.empty() ? builder.LastMetrics() : builder.MetricsOf(paragraph.Runs.front().Format);
  }

  // The y below the paragraph.
  int Fill(const TRichParagraph& paragraph) {
    FY += std::clamp(FBuilder.Pixels(paragraph.Format.SpaceBefore), 0, kMaxSpacingPixels);
    if (paragraph.Format.Bullet) AddMarker(paragraph);
    for (const TRichRun& run : paragraph.Runs) AddRun(run);
    // AddRun leaves the last word open, so it is placed here. FinishLine then runs even for a
    // paragraph without text, which gives it one empty line.
    EndWord();
    FinishLine(false);
    FY += std::clamp(FBuilder.Pixels(paragraph.Format.SpaceAfter), 0, kMaxSpacingPixels);
    // By now FEmpty holds the metrics of the last ordinary text, for a paragraph without runs to
    // follow.
    FBuilder.SetLastMetrics(FEmpty);
    return FY;
  }

private:
  void SetIndents(TParagraphFormat format, int areaLeft, int areaRight) {
    if (format.Bullet && format.LeftIndent == 0 && format.FirstLineIndent == 0) {
      // The format is a copy, so these defaults do not touch the document. Level 1 gets a left
      // indent of 720 and a first line at 360 twips: marker at 24 pixels, text at 48, with 96/72
      // pixels per point.
      format.LeftIndent = kListIndentTwips * (format.ListLevel + 1);
      format.FirstLineIndent = -kListIndentTwips;
    }
    // Indents never leave less than a quarter of the width for the text.
    const int width = std::max(areaRight - areaLeft, 1);
    // In an area from 0 to 400 the left edge goes no further than 300, and the right edge is then
    // held at 400, so at least 100 pixels remain.
    FLeft = std::clamp(areaLeft + FBuilder.Pixels(format.LeftIndent), areaLeft, areaLeft + width * 3 / 4);
    FRight = std::clamp(areaRight - FBuilder.Pixels(format.RightIndent),
                        std::min(FLeft + width / 4 + 1, areaRight), areaRight);
    // The first line may hang out to the left of FLeft, but not out of the area, and it starts
    // before the right edge.
    FLineLeft = std::clamp(FLeft + FBuilder.Pixels(format.FirstLineIndent), areaLeft,
                           std::max(areaLeft, FRight - 1));
    FX = FLineLeft;
  }

  void AddMarker(const TRichParagraph& paragraph) {
    const TCharFormat format = paragraph.Runs.empty() ? TCharFormat{} : paragraph.Runs.front().Format;
    // Deeper levels go through the three signs again: level 4 gets the second one.
    const std::string_view bullet = kBullets[static_cast<size_t>(paragraph.Format.ListLevel) % kBullets.size()];
    size_t pos = 0;
    char32_t c = 0;
    NextCodePoint(bullet, pos, c);
    FWord.push_back(FBuilder.Segment(std::string(bullet), format,
                                     FBuilder.FamilyFor(FBuilder.FontOf(format), c), -1));
    // The marker has to be placed before Tab, which works from FX. With a hanging indent FX is
    // then still left of FLeft, and Tab moves it there.
    EndWord();
    Tab();
  }

  void AddRun(const TRichRun& run) {
    // CloseSegment reads these fields, so a segment has to be closed before they change to the
    // next run; the end of this method does so.
    FRun = &run;
    FRunFont = FBuilder.FontOf(run.Format);
    FRunLink = FBuilder.LinkIndex(run.Link);
    size_t pos = 0;
    char32_t c = 0;
    while (NextCodePoint(run.Text, pos, c, TInvalidText::itReplace)) {
      if (c == ' ' || c == '\t' || c == '\n' || c == kPictureChar) {
        EndWord();
        // Blanks are placed without a look at the right edge; those that end up last on a line are
        // dropped by FinishLine.
        if (c == ' ') Place(FBuilder.Segment(" ", run.Format, run.Format.FontFamily, FRunLink), true);
        if (c == '\t') Tab();
        if (c == '\n') NewLine(false);
        if (c == kPictureChar) PlaceWord({FBuilder.PictureSegment(run.Format, FRunLink)});
        continue;
      }
      const bool ideograph = IsIdeograph(c);
      // Closing the word before and after an ideograph allows a line break on both sides of it.
      if (ideograph) EndWord();
      std::string family = FBuilder.FamilyFor(FRunFont, c);
      // CloseSegment labels the collected text with FFamily, so it runs before the new family is
      // stored.
      if (family != FFamily) CloseSegment();
      FFamily = std::move(family);
      AppendUtf8(FText, c);
      if (ideograph) EndWord();
    }
    CloseSegment();  // a word may go on in the next run, in another format
  }

  void CloseSegment() {
    // This also covers a list marker, which is placed while FRun is still null.
    if (FText.empty()) return;
    FWord.push_back(FBuilder.Segment(std::move(FText), FRun->Format, FFamily, FRunLink));
    // A moved-from string has no defined content, so it is cleared before the next segment.
    FText.clear();
  }

  void EndWord() {
    CloseSegment();
    if (!FWord.empty()) PlaceWord(std::exchange(FWord, {}));
  }

  void PlaceWord(std::vector<TSegment> word) {
    int width = 0;
    for (const TSegment& segment : word) width += segment.Width;
    // With the right edge at 400 and FX at 350, a word of 80 goes to the next line. A line without
    // ink is not wrapped, or a word too long for any line would leave an empty one above it.
    if (FX + width > FRight && HasInk()) NewLine(true);
    if (FX + width <= FRight) {
      for (TSegment& segment : word) Place(std::move(segment), false);
      return;
    }
    for (TSegment& segment : word) PlaceSplit(std::move(segment));
  }

  // A word longer than a line is broken between characters.
  void PlaceSplit(TSegment segment) {
    while (FX + segment.Width > FRight && !segment.Style.Picture) {
      size_t count = FittingPrefix(segment, FRight - FX);
      // Not even one character fits: a line with ink is closed and the full width tried. On a line
      // without ink one character is placed regardless, so that the loop moves on.
      if (count == 0) {
        if (HasInk()) {
          NewLine(true);
          continue;
        }
        count = 1;
      }
      const size_t bytes = PrefixBytes(segment.Text, count);
      TSegment head = segment;
      head.Text = segment.Text.substr(0, bytes);
      segment.Text.erase(0, bytes);
      FBuilder.Measure(head);
      FBuilder.Measure(segment);
      Place(std::move(head), false);
      if (segment.Text.empty()) return;
      NewLine(true);
    }
    Place(std::move(segment), false);
  }

  // The length in bytes of the first count characters, so that cutting there does not tear a UTF-8
  // sequence.
  static size_t PrefixBytes(std::string_view text, size_t count) {
    size_t pos = 0;
    char32_t c = 0;
    for (size_t i = 0; i < count && NextCodePoint(text, pos, c, TInvalidText::itReplace); ++i) {}
    return pos;
  }

  // The most characters of segment that fit in width; each is at least a pixel wide, so
  // no more than width + 1 are tried.
  size_t FittingPrefix(const TSegment& segment, int width) {
    if (width <= 0) return 0;
    size_t low = 0;
    size_t high = std::min(CodePointCount(segment.Text), static_cast<size_t>(width) + 1);
    TSegment probe = segment;
    while (low < high) {
      // A binary search in which low characters are known to fit. Rounding up is needed: with low
      // 3 and high 4, rounding down would try 3 again without end.
      const size_t middle = (low + high + 1) / 2;
      probe.Text = segment.Text.substr(0, PrefixBytes(segment.Text, middle));
      FBuilder.Measure(probe);
      if (probe.Width <= width) low = middle;
      else high = middle - 1;
    }
    return low;
  }

  void Place(TSegment segment, bool space) {
    // Blanks, pictures, sub- and superscripts do not set the height of later empty lines.
    if (!space && !segment.Style.Picture && segment.Offset == 0) FEmpty = segment.Metrics;
    // Baseline holds the offset from the line's baseline for now; FinishLine turns it into the
    // distance from the line's top.
    FPieces.push_back({.X = FX, .Width = segment.Width, .Baseline = segment.Offset,
                       .Ascent = segment.Metrics.Ascent, .Descent = segment.Metrics.Descent,
                       .Text = std::move(segment.Text), .Font = std::move(segment.Font),
                       .Style = segment.Style, .Link = segment.Link});
    // FSpaces runs parallel to FPieces; the two grow, shrink and are cleared together.
    FSpaces.push_back(space);
    FX += FPieces.back().Width;
  }

  bool HasInk() const { return std::find(FSpaces.begin(), FSpaces.end(), false) != FSpaces.end(); }

  // The next default tab stop; the hanging indent of a list counts as one.
  void Tab() {
    const int step = std::max(1, FBuilder.Pixels(kTabTwips));
    // With stops every 48 pixels, FX 50 goes to 96, and FX 48 goes to 96 too, so a tab past the
    // indent moves on by at least a pixel.
    const int target = FX < FLeft ? FLeft : FAreaLeft + ((FX - FAreaLeft) / step + 1) * step;
    // A stop beyond the right edge becomes a line break, and the tab is used up by it.
    if (target > FRight) {
      NewLine(true);
      return;
    }
    FX = target;
  }

  void NewLine(bool wrapped) {
    FinishLine(wrapped);
    // The first-line indent holds for one line; the ones after it start at the left indent.
    FLineLeft = FLeft;
    FX = FLeft;
  }

  void FinishLine(bool wrapped) {
    // Without this, trailing blanks would count as width and push centred or right-aligned text to
    // the left.
    while (!FSpaces.empty() && FSpaces.back()) {  // blanks at the end of a line hang
      FSpaces.pop_back();
      FPieces.pop_back();
    }
    int ascent = FPieces.empty() ? FEmpty.Ascent : 0;
    int descent = FPieces.empty() ? FEmpty.Descent : 0;
    for (const TTextPiece& piece : FPieces) {
      // A superscript's Baseline is negative and so needs more room above: ascent 10 at -6 asks
      // for 16.
      ascent = std::max(ascent, piece.Ascent - piece.Baseline);
      descent = std::max(descent, piece.Descent + piece.Baseline);
    }
    Align(wrapped);
    for (TTextPiece& piece : FPieces) piece.Baseline += ascent;
    // At least one pixel, so that the tops of successive lines rise.
    const int height = std::max(1, ascent + descent);
    // Past the limit lines are no longer stored and FY stops growing with them.
    if (FY < kMaxHeight) {
      FOut.push_back({.Top = FY, .Height = height, .Pieces = Merged()});
      FY += height;
    }
    FPieces.clear();
    FSpaces.clear();
  }

  void Align(bool wrapped) {
    if (FPieces.empty()) return;
    const int free = FRight - (FPieces.back().X + FPieces.back().Width);
    if (free <= 0) return;
    if (FAlignment == TAlignment::taJustify) {
      // Only lines that wrapped are stretched. The last line of a paragraph and one ended by a
      // line break stay at the left.
      if (wrapped) Justify(free);
      return;
    }
    const int shift = FAlignment == TAlignment::taCenter ? free / 2
                      : FAlignment == TAlignment::taRight ? free
                                                          : 0;
    for (TTextPiece& piece : FPieces) piece.X += shift;
  }

  // The free width goes to the blanks between words: the words after them move right.
  void Justify(int free) {
    // Blanks before the first word keep their width, so the start of the line does not move. Align
    // has ruled out an empty line, and trailing blanks are gone, so there is ink to find.
    const auto firstInk = std::find(FSpaces.begin(), FSpaces.end(), false) - FSpaces.begin();
    const auto gaps = std::count(FSpaces.begin() + firstInk, FSpaces.end(), true);
    if (gaps == 0) return;
    int shift = 0;
    long gap = 0;
    for (size_t i = 0; i < FPieces.size(); ++i) {
      FPieces[i].X += shift;
      if (!FSpaces[i] || static_cast<long>(i) < firstInk) continue;
      // Differences of running totals lose no pixel to rounding: 10 free pixels over 3 gaps give
      // 3, 3 and 4.
      shift += static_cast<int>(free * (gap + 1) / gaps - free * gap / gaps);
      ++gap;
    }
  }

  // Moves the pieces out of FPieces, which FinishLine clears right after.
  std::vector<TTextPiece> Merged() {
    std::vector<TTextPiece> merged;
    for (TTextPiece& piece : FPieces) {
      if (!merged.empty() && Mergeable(merged.back(), piece)) {
        merged.back().Text += piece.Text;
        merged.back().Width += piece.Width;
      } else {
        merged.push_back(std::move(piece));
      }
    }
    return merged;
  }

  TLayoutBuilder& FBuilder;
  TAlignment FAlignment;
  int FAreaLeft;
  int FLeft = 0, FRight = 0;  // the text's edges after the indents
  int FLineLeft = 0;          // where the current line starts
  int FX = 0;
  int FY;
  std::vector<TLineBox>& FOut;
  TFontMetrics FEmpty;  // the height of a line without text

  std::vector<TTextPiece> FPieces;  // the current line
  std::vector<bool> FSpaces;        // which of them are blanks
  std::vector<TSegment> FWord;      // the word being collected
  std::string FText;                // its last segment's text so far
  std::string FFamily;
  const TRichRun* FRun = nullptr;
  TFontSpec FRunFont;
  int FRunLink = -1;
};

int TLayoutBuilder::Build(const TRichText& text, std::vector<TLineBox>& lines) {
  const auto& paragraphs = text.Paragraphs;
  int y = 0;
  for (size_t i = 0; i < paragraphs.size() && y < kMaxHeight;) {
    size_t next = i + 1;
    // Neighbouring paragraphs with the same Cell.Row make up one table row and are laid out
    // together, since its height depends on all of its cells.
    if (paragraphs[i].Cell.InTable()) {
      while (next < paragraphs.size() && paragraphs[next].Cell.Row == paragraphs[i].Cell.Row) ++next;
      AddRow(std::span(paragraphs).subspan(i, next - i), y, lines);
    } else {
      AddParagraph(paragraphs[i], 0, FOptions.Width, y, lines);
    }
    i = next;
  }
  return y;
}

void TLayoutBuilder::AddParagraph(const TRichParagraph& paragraph, int left, int right, int& y,
                                  std::vector<TLineBox>& out) {
  y = TParagraphFiller(*this, paragraph, left, right, y, out).Fill(paragraph);
}

// The cells' right edges as the document gives them, narrowed to the width when wider;
// evenly spread when the document gives none that make sense.
std::vector<int> TLayoutBuilder::ColumnEdges(std::span<const TRichParagraph> row, size_t columns) const {
  std::vector<int> twips(columns, 0);
  for (const TRichParagraph& paragraph : row)
    twips[std::min(static_cast<size_t>(paragraph.Cell.Column), columns - 1)] = paragraph.Cell.RightEdge;
  // The edges make sense when the first is above zero and each lies right of the one before: 2000,
  // 4000 passes, 3000, 3000 does not.
  bool valid = twips.front() > 0;
  for (size_t i = 1; i < columns; ++i) valid = valid && twips[i] > twips[i - 1];
  std::vector<int> edges(columns);
  const int width = std::max(FOptions.Width, 1);
  // Tables are narrowed but not widened: a last edge at 400 pixels in a width of 300 gives 0.75,
  // so an edge at 200 moves to 150.
  const double scale = valid ? std::min(1.0, width / static_cast<double>(Pixels(twips.back()))) : 0;
  for (size_t i = 0; i < columns; ++i) {
    // Evenly spread, a width of 100 with three columns gives the edges 33, 66 and 100.
    edges[i] = valid ? static_cast<int>(Pixels(twips[i]) * scale)
                     : static_cast<int>(static_cast<long long>(width) * static_cast<long long>(i + 1) /
                                        static_cast<long long>(columns));
  }
  return edges;
}

void TLayoutBuilder::AddRow(std::span<const TRichParagraph> row, int& y, std::vector<TLineBox>& lines) {
  int last = 0;
  for (const TRichParagraph& paragraph : row) last = std::max(last, paragraph.Cell.Column);
  const size_t columns = std::min(static_cast<size_t>(last) + 1, kMaxColumns);
  const std::vector<int> edges = ColumnEdges(row, columns);
  const int padding = std::max(2, Pixels(kCellPaddingTwips));

  std::vector<std::vector<TLineBox>> cells(columns);
  int height = 0;
  for (size_t column = 0; column < columns; ++column) {
    const int left = (column == 0 ? 0 : edges[column - 1]) + padding;
    // A column narrower than its padding still gets one pixel for the text.
    const int right = std::max(left + 1, edges[column] - padding);
    // Each cell is laid out from its own top at 0; bottom carries the y from one paragraph of the
    // cell to the next.
    int bottom = 0;
    for (const TRichParagraph& paragraph : row) {
      if (std::min(static_cast<size_t>(paragraph.Cell.Column), columns - 1) == column)
        AddParagraph(paragraph, left, right, bottom, cells[column]);
    }
    height = std::max(height, bottom);
  }
  // The whole row becomes one line box, as high as its tallest cell plus the padding above and
  // below. LinesIn therefore returns a row as a whole, however tall it is.
  TLineBox box{.Top = y, .Height = height + 2 * padding};
  for (size_t column = 0; column < columns; ++column) {
    const int left = column == 0 ? 0 : edges[column - 1];
    box.Frames.push_back({.X = left, .Y = 0, .Width = edges[column] - left, .Height = box.Height});
    for (TLineBox& line : cells[column]) {
      for (TTextPiece& piece : line.Pieces) {
        // From cell to row: a line at 20 in its cell moves its baselines down by 20 plus the
        // padding. The X positions were laid out against the full width and stay.
        piece.Baseline += line.Top + padding;
        box.Pieces.push_back(std::move(piece));
      }
    }
  }
  y += box.Height;
  lines.push_back(std::move(box));
}

}  // namespace

TTextLayout::TTextLayout(const TRichText& text, const TLayoutOptions& options, TTextMeasurer& measurer) {
  // The builder lives for this statement only; the lines and the link table it fills belong to the
  // layout.
  FHeight = TLayoutBuilder(options, measurer, FLinks).Build(text, FLines);
}

std::span<const TLineBox> TTextLayout::LinesIn(int top, int height) const {
  // Both ends are half open: with lines at 0, 20 and 40, each 20 high, top 20 and height 20 return
  // the middle one alone.
  const auto first = std::partition_point(FLines.begin(), FLines.end(),
                                          [top](const TLineBox& line) { return line.Top + line.Height <= top; });
  // The sum is made in long long, so that a large top and height do not overflow.
  const long long bottom = static_cast<long long>(top) + height;
  const auto last = std::partition_point(first, FLines.end(),
                                         [bottom](const TLineBox& line) { return line.Top < bottom; });
  return {first, last};
}

std::optional<std::string> TTextLayout::LinkAt(int x, int y) const {
  // One pixel row meets at most one line, but a table row holds the pieces of all its cells, so
  // the height within the line is tested as well.
  for (const TLineBox& line : LinesIn(y, 1)) {
    for (const TTextPiece& piece : line.Pieces) {
      const int inLine = y - line.Top;
      if (piece.Link >= 0 && x >= piece.X && x < piece.X + piece.Width &&
          inLine >= piece.Baseline - piece.Ascent && inLine < piece.Baseline + piece.Descent)
        return FLinks[static_cast<size_t>(piece.Link)];
    }
  }
  return std::nullopt;
}

}  // namespace pakton
