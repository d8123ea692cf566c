/*
 * Lays styled text out for the width of an FLTK group and draws the part in sight. SetText and
 * resize both call Relayout, which rebuilds FLayout and ends in ScrollTo, where FTop is clamped,
 * the bar updated and a redraw asked for. Keys, wheel and scroll bar also move the text through
 * ScrollTo. Layout coordinates start at the text's first row: drawing subtracts FTop from them,
 * and LinkAtMouse adds it back to find the link under the pointer.
 */
#include "StubRichTextView.h"

#include <FL/Fl.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace pakton {

namespace {

constexpr int kMarginX = 4;
constexpr int kMarginY = 3;

Fl_Color ToFlColor(const TRichColor& color) { return fl_rgb_color(color.Red, color.Green, color.Blue); }

const Fl_Color kTextColor = fl_rgb_color(0, 0, 0);
const Fl_Color kLinkColor = fl_rgb_color(0, 0, 255);
const Fl_Color kGridColor = fl_rgb_color(128, 128, 128);

}  // namespace

TRichTextView::TRichTextView(int x, int y, int w, int h) : Fl_Group(x, y, w, h) {
  // The group's constructor leaves the group open for new children, so the bar becomes a child
  // that the group deletes. end() has to follow, or widgets made later would land in here too.
  FScrollbar = new Fl_Scrollbar(x + w - Fl::scrollbar_size(), y, Fl::scrollbar_size(), h);
  end();
  // Without focus of its own the bar leaves the arrow and page keys to HandleKey.
  FScrollbar->visible_focus(0);
  FScrollbar->hide();
  FScrollbar->callback(
      [](Fl_Widget* bar, void* self) {
        static_cast<TRichTextView*>(self)->ScrollTo(static_cast<Fl_Scrollbar*>(bar)->value());
      },
      this);
}

void TRichTextView::SetText(TRichText text) {
  FText = std::move(text);
  FTop = 0;
  Relayout();
}

int TRichTextView::TextLeft() const { return x() + kMarginX; }
int TRichTextView::TextTop() const { return y() + kMarginY; }
int TRichTextView::TextHeight() const { return std::max(1, h() - 2 * kMarginY); }
// A text of 500 pixels in a view showing 194 scrolls down to 306 at most; one that fits stays at
// 0.
int TRichTextView::MaxTop() const { return std::max(0, FLayout.Height() - TextHeight()); }

// The scroll bar appears when the text is taller than the view, and takes its width.
void TRichTextView::Relayout() {
  const int bar = Fl::scrollbar_size();
  TLayoutOptions options{.Width = std::max(1, w() - 2 * kMarginX), .PixelsPerPoint = PixelsPerPoint};
  FLayout = TTextLayout(FText, options, FMeasurer);
  const bool scrolls = FLayout.Height() > TextHeight();
  if (scrolls) {
    // Narrower lines wrap differently, so the text is laid out a second time: a view 400 wide
    // first gets 392 and, with a bar of 16, then 376.
    options.Width = std::max(1, options.Width - bar);
    FLayout = TTextLayout(FText, options, FMeasurer);
  }
  FScrollbar->resize(x() + w() - bar, y(), bar, h());
  const int line = std::max(1, static_cast<int>(std::lround(kDefaultFontSize * PixelsPerPoint / 2)));
  FScrollbar->linesize(line);
  scrolls ? FScrollbar->show() : FScrollbar->hide();
  // The old position may lie past the end of the new layout; this clamps it and brings the bar in
  // line.
  ScrollTo(FTop);
}

void TRichTextView::ScrollTo(int top) {
  FTop = std::clamp(top, 0, MaxTop());
  // Setting the value in code does not run the bar's callback, so this does not come back into
  // ScrollTo.
  FScrollbar->value(FTop, TextHeight(), 0, std::max(FLayout.Height(), 1));
  redraw();
}

void TRichTextView::resize(int x, int y, int w, int h) {
  // Fl_Group::resize would scale the bar along with the group; Relayout places it instead.
  Fl_Widget::resize(x, y, w, h);
  Relayout();
}

std::optional<std::string> TRichTextView::LinkAtMouse() const {
  if (!Fl::event_inside(this) || (FScrollbar->visible() && Fl::event_inside(FScrollbar)))
    return std::nullopt;
  // From window to layout coordinates: with TextTop at 13 and FTop at 100, a pointer at y 33 is on
  // row 120.
  return FLayout.LinkAt(Fl::event_x() - TextLeft(), Fl::event_y() - TextTop() + FTop);
}

// The pointer changes only on the way onto or off a link, so it keeps the window's wait cursor.
void TRichTextView::ShowLinkCursor(bool overLink) {
  // Without a window FOverLink stays as it was, so a later move tries again.
  if (overLink == FOverLink || !window()) return;
  FOverLink = overLink;
  window()->cursor(overLink ? FL_CURSOR_HAND : FL_CURSOR_DEFAULT);
}

bool TRichTextView::HandleKey() {
  const int line = FScrollbar->linesize();
  // One line of the old page stays in sight: 194 pixels with lines of 16 move by 178.
  const int page = std::max(line, TextHeight() - line);
  switch (Fl::event_key()) {
    case FL_Up: ScrollTo(FTop - line); return true;
    case FL_Down: ScrollTo(FTop + line); return true;
    case FL_Page_Up: ScrollTo(FTop - page); return true;
    case FL_Page_Down: ScrollTo(FTop + page); return true;
    case FL_Home: ScrollTo(0); return true;
    case FL_End: ScrollTo(INT_MAX); return true;
    default: return false;
  }
}

int TRichTextView::handle(int event) {
  switch (event) {
    case FL_PUSH:
      if (FScrollbar->visible() && Fl::event_inside(FScrollbar)) return Fl_Group::handle(event);
      take_focus();
      FPressedLink = LinkAtMouse();
      return 1;
    case FL_DRAG:
      return 1;
    case FL_RELEASE: {
      // A link opens when the button goes up over the link it went down on.
      const auto pressed = std::exchange(FPressedLink, std::nullopt);
      // Links are compared by address. The pressed one was moved into a local copy first, so
      // OnLink may replace the text.
      if (pressed && LinkAtMouse() == pressed && OnLink) OnLink(*pressed);
      return 1;
    }
    case FL_ENTER:
    case FL_MOVE:
      ShowLinkCursor(LinkAtMouse().has_value());
      Fl_Group::handle(event);
      // The result is 1 whatever the bar answers, so that FLTK goes on reporting moves to this
      // view.
      return 1;
    case FL_LEAVE:
      ShowLinkCursor(false);
      return Fl_Group::handle(event);
    case FL_MOUSEWHEEL:
      ScrollTo(FTop + Fl::event_dy() * 3 * FScrollbar->linesize());
      return 1;
    case FL_FOCUS:
    case FL_UNFOCUS:
      return 1;  // the keys scroll
    case FL_KEYBOARD:
      return HandleKey() ? 1 : 0;
    default:
      return Fl_Group::handle(event);
  }
}

void TRichTextView::draw() {
  fl_push_clip(x(), y(), w(), h());
  fl_color(color());
  fl_rectf(x(), y(), w(), h());
  fl_push_clip(x(), y(), FScrollbar->visible() ? w() - FScrollbar->w() : w(), h());
  // The view's top edge is kMarginY above the text area, so the first row in sight is FTop -
  // kMarginY: with FTop at 100, row 97 is drawn exactly at y().
  for (const TLineBox& line : FLayout.LinesIn(FTop - kMarginY, h()))
    DrawLine(line, TextTop() + (line.Top - FTop));
  fl_pop_clip();
  if (FScrollbar->visible()) draw_child(*FScrollbar);
  fl_pop_clip();
}

void TRichTextView::DrawLine(const TLineBox& line, int top) const {
  fl_color(kGridColor);
  // The extra pixel makes neighbours share a border: a frame from 0 to 100 ends on pixel 100,
  // where the next one starts.
  for (const TCellFrame& frame : line.Frames)
    fl_rect(TextLeft() + frame.X, top + frame.Y, frame.Width + 1, frame.Height + 1);
  for (const TTextPiece& piece : line.Pieces) DrawPiece(piece, top);
}

void TRichTextView::DrawPiece(const TTextPiece& piece, int top) const {
  const int baseline = top + piece.Baseline;
  // The pieces of a tall table row may lie far outside the view.
  if (baseline + piece.Descent < y() || baseline - piece.Ascent > y() + h()) return;
  const int left = TextLeft() + piece.X;
  const int boxTop = baseline - piece.Ascent;
  const int height = piece.Ascent + piece.Descent;
  const TPieceStyle& style = piece.Style;
  if (style.Back) {
    fl_color(ToFlColor(*style.Back));
    fl_rectf(left, boxTop, piece.Width, height);
  }
  TFlTextMeasurer::Select(piece.Font);
  const bool link = piece.Link >= 0;
  // A colour set in the text wins over the link blue; such a link is still underlined below.
  const Fl_Color ink = style.Picture ? kGridColor
                       : style.Color ? ToFlColor(*style.Color)
                       : link        ? kLinkColor
                                     : kTextColor;
  fl_color(ink);
  const int length = static_cast<int>(piece.Text.size());
  int textLeft = left;
  if (style.Picture) {
    fl_rect(left, boxTop, piece.Width, height);
    // Centres the note in its frame: 60 pixels of text in a piece of 68 start 4 further right.
    // fl_width needs the font selected above.
    textLeft += (piece.Width - static_cast<int>(fl_width(piece.Text.data(), length))) / 2;
  }
  fl_draw(piece.Text.data(), length, textLeft, baseline);
  const int thickness = std::max(1, piece.Font.Size / 16);
  if (style.Underline || link) fl_rectf(left, baseline + std::max(1, piece.Descent / 3), piece.Width, thickness);
  if (style.StrikeOut) fl_rectf(left, baseline - piece.Font.Size * 3 / 10, piece.Width, thickness);
}

}  // namespace pakton
