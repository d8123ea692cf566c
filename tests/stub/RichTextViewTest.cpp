/*
 * Draws RTF documents in real FLTK windows and checks the pixels, the scrolling and the clicks.
 * The tests take the position of a line or piece from the view's layout and turn it into window
 * coordinates: add TextLeft or TextTop, and take off ScrollTop for heights. They then compare that
 * region of a screenshot with the same text drawn another way, or send an event there. The
 * comparisons rely on one background colour, kBack, shared by the info box, the lone view and the
 * text stamp.
 */
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <thread>

#include "Screenshot.h"
#include "StubFlLook.h"
#include "StubRichTextView.h"
#include "StubWindow.h"
#include "TestSupport.h"
#include "XvfbServer.h"
#include "documents/RtfReader.h"
#include "documents/UlayoutEx.h"
#include "look/LayoutLook.h"
#include "platform/Files.h"
#include "platform/Process.h"

namespace pakton {
namespace {

using test::Capture;
using test::TScreenshot;

const std::filesystem::path kFixtures = PAKTON_RTF_FIXTURES;
constexpr uint32_t kBack = 0xF0FFFF;  // the info box's colour, 0x00BBGGRR

TWindowLook DefaultLook() {
  TSDFLayoutEx layout{};
  SetLayoutDefaults(layout);
  TWindowLook look = ApplyLayout(layout, 96);
  // InkIn counts what differs from kBack, so the info box must have exactly this background.
  look.InfoBack = kBack;
  return look;
}

// A view alone in a window of its size.
struct TViewWindow {
  TViewWindow(int w, int h, const std::string& rtf) : Window(w, h), View(0, 0, w, h) {
    Window.end();
    // The same colour as kBack, given here as red, green, blue.
    View.color(fl_rgb_color(0xFF, 0xFF, 0xF0));
    View.SetText(ReadRtf(rtf));
    Window.show();
  }
  // Must stay declared before View: members are built in this order, and the window's constructor
  // makes it the current group that View then joins. The other way round, View would have no
  // parent and would not be drawn.
  Fl_Window Window;
  TRichTextView View;
};

// Text drawn the plain way, in a face of our choosing, where the view draws its piece.
class TTextStamp : public Fl_Widget {
public:
  TTextStamp(int w, int h) : Fl_Widget(0, 0, w, h) {}
  std::string Text, Face;
  int Size = 0, X = 0, Baseline = 0;

protected:
  // Fills the background first, so that the smoothed edges of the letters blend with the same
  // colour as in the view and can match it pixel for pixel.
  void draw() override {
    fl_color(fl_rgb_color(0xFF, 0xFF, 0xF0));
    fl_rectf(x(), y(), w(), h());
    fl_font(FaceFont(Face, false, false), Size);
    fl_color(FL_BLACK);
    fl_draw(Text.data(), static_cast<int>(Text.size()), X, Baseline);
  }
};

struct TRegion {
  int X, Y, W, H;
};

// Compares region r of a with the region of the same size at (bx, by) in b. Both must lie inside
// their pictures, as At checks no bounds.
bool SameRegion(const TScreenshot& a, const TScreenshot& b, const TRegion& r, int bx, int by) {
  for (int y = 0; y < r.H; ++y)
    for (int x = 0; x < r.W; ++x)
      if (a.At(r.X + x, r.Y + y) != b.At(bx + x, by + y)) return false;
  return true;
}

// Counts the pixels that are not background, partly covered edge pixels included.
int InkIn(const TScreenshot& shot, const TRegion& r) {
  int ink = 0;
  for (int y = 0; y < r.H; ++y)
    for (int x = 0; x < r.W; ++x) ink += shot.At(r.X + x, r.Y + y) != kBack;
  return ink;
}

class RichTextViewTest : public test::TXvfbSuite {};

// X11 coordinates are 16-bit: a message far taller than 65,536 pixels, scrolled to its end,
// shows its last line as that line alone would be drawn, with nothing drawn over it.
TEST_F(RichTextViewTest, LongMessageScrolledToItsEndShowsItsLastLine) {
  // \fs24 is 12 pt, 16 pixels at 96 dots per inch, so 5000 one-line paragraphs come to about
  // 80,000 pixels or more, past the 16-bit range. The ASSERT_GT below makes sure of it.
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs24 ";
  for (int i = 1; i <= 5000; ++i) rtf.append("Absatz ").append(std::to_string(i)).append(" von 5000\\par ");
  TStubWindow window(DefaultLook());
  window.ShowMessageView(rtf + "}", "Vertrauliche Nachricht");
  window.ShowCentred();
  TRichTextView& view = window.InfoBox();
  ASSERT_GT(view.Layout().Height(), 65536 + view.h());
  // INT_MAX lies far past the end: ScrollTo has to stop at the last position without overflowing.
  view.ScrollTo(INT_MAX);
  const TScreenshot shot = Capture(window);

  const int bar = Fl::scrollbar_size();
  // The long message gives up a scroll bar's width and the single line does not, so this view is
  // made narrower by that much and the text has equal room in both.
  TViewWindow alone(view.w() - bar, view.h(), "{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs24 Absatz 5000 von 5000}");
  const TScreenshot reference = Capture(alone.Window);

  const TLineBox& last = view.Layout().Lines().back();
  // A line's Top counts from the start of the document; taking off ScrollTop gives its place in
  // the window.
  const int top = view.TextTop() + last.Top - view.ScrollTop();
  // The distance from the view's edge to TextLeft is the margin, taken off once for each side.
  const TRegion line{view.TextLeft(), top, alone.View.w() - 2 * (view.TextLeft() - view.x()), last.Height};
  // Guards the comparison that follows: two empty regions would be equal too.
  EXPECT_GT(InkIn(reference, {alone.View.TextLeft(), alone.View.TextTop(), line.W, line.H}), 50);
  EXPECT_TRUE(SameRegion(shot, reference, line, alone.View.TextLeft(), alone.View.TextTop()));
  // From the bottom of the last line to the bottom of the view. Ink here would be a line whose
  // coordinate wrapped around.
  const TRegion below{line.X, top + line.H, line.W, view.y() + view.h() - top - line.H};
  EXPECT_EQ(InkIn(shot, below), 0);
  shot.SavePng(test::ProgramDir().parent_path() / "stub-message-end.png");
}

TEST_F(RichTextViewTest, KeysAndWheelScroll) {
  std::string rtf = "{\\rtf1 ";
  for (int i = 1; i <= 200; ++i) rtf.append("Zeile ").append(std::to_string(i)).append("\\par ");
  TViewWindow window(300, 100, rtf + "}");
  TRichTextView& view = window.View;
  // The furthest scroll position: the document's height less the visible text height, which is the
  // view's height without its top and bottom margins.
  const int end = view.Layout().Height() - (view.h() - 2 * (view.TextTop() - view.y()));
  // FLTK handlers read the key from this global, so setting it and calling handle stands for a key
  // press without the X server. The result is 1 if the view used the key.
  const auto key = [&view](int symbol) {
    Fl::e_keysym = symbol;
    return view.handle(FL_KEYBOARD);
  };
  EXPECT_EQ(key(FL_End), 1);
  EXPECT_EQ(view.ScrollTop(), end);
  EXPECT_EQ(key(FL_Page_Down), 1);
  EXPECT_EQ(view.ScrollTop(), end);  // no further than the end
  EXPECT_EQ(key(FL_Home), 1);
  EXPECT_EQ(view.ScrollTop(), 0);
  EXPECT_EQ(key(FL_Down), 1);
  const int line = view.ScrollTop();
  EXPECT_GT(line, 0);
  Fl::e_dy = 1;
  EXPECT_EQ(view.handle(FL_MOUSEWHEEL), 1);
  // One line from the Down key and three from the wheel step: with lines of 16 pixels, 16 + 48 =
  // 64.
  EXPECT_EQ(view.ScrollTop(), 4 * line);
  // An unused key has to return 0, so that FLTK can offer it to other widgets.
  EXPECT_EQ(key('a'), 0);
}

struct TScriptCase {
  const char* Name;
  std::string Rtf;   // the characters as RTF
  std::string Text;  // and as UTF-8
  // The code points in hexadecimal, as a fontconfig pattern takes them.
  std::string Charset;
};

class RichTextViewScripts : public RichTextViewTest, public testing::WithParamInterface<TScriptCase> {};

// Characters the theme's face lacks are drawn with the face fontconfig names for them,
// exactly as that face draws them, not as the theme's face draws them (boxes).
TEST_P(RichTextViewScripts, DrawnWithTheFallbackFace) {
  // Asks fontconfig for the best family that has these characters. If it still answers "DejaVu
  // Sans", there is no other face to fall back on and nothing to compare.
  const auto match = RunProcess({"fc-match", "-f", "%{family[0]}", "DejaVu Sans:charset=" + GetParam().Charset});
  if (match.ExitCode != 0 || match.Out == "DejaVu Sans") GTEST_SKIP() << "no font has " << GetParam().Name;
  TViewWindow view(300, 60, "{\\rtf1{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs40 " + GetParam().Rtf + "}");
  const TScreenshot shot = Capture(view.Window);
  ASSERT_EQ(view.View.Layout().Lines().size(), 1u);
  const TLineBox& line = view.View.Layout().Lines()[0];
  // A single piece means that one face draws all the characters, so one stamp can reproduce them.
  ASSERT_EQ(line.Pieces.size(), 1u);
  const TTextPiece& piece = line.Pieces[0];
  EXPECT_EQ(piece.Text, GetParam().Text);
  EXPECT_EQ(piece.Font.Family, match.Out);

  const TRegion region{view.View.TextLeft() + piece.X, view.View.TextTop() + line.Top,
                       piece.Width, line.Height};
  // The stamp in the fallback face must match the view and the one in the theme's face must
  // differ. Without the second pass, a view showing boxes could go unnoticed where both faces draw
  // alike.
  for (const bool fallback : {true, false}) {
    Fl_Window window(300, 60);
    TTextStamp stamp(300, 60);
    window.end();
    stamp.Text = piece.Text;
    stamp.Face = fallback ? match.Out : "DejaVu Sans";
    stamp.Size = piece.Font.Size;
    stamp.X = region.X;
    // piece.Baseline counts from the top of its line, so the region's top is added.
    stamp.Baseline = region.Y + piece.Baseline;
    window.show();
    const TScreenshot stamped = Capture(window);
    EXPECT_EQ(SameRegion(shot, stamped, region, region.X, region.Y), fallback) << stamp.Face;
  }
  EXPECT_GT(InkIn(shot, region), 20);
  shot.SavePng(test::ProgramDir().parent_path() / ("stub-script-" + std::string(GetParam().Name) + ".png"));
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, RichTextViewScripts,
    testing::Values(TScriptCase{"Chinese", "\\u20013?\\u25991?\\u26085?\\u26412?", "中文日本", "4e2d 6587 65e5 672c"},
                    TScriptCase{"Emoji", "\\u-10179?\\u-8576?", "🚀", "1f680"}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

// The address reaches the desktop's opener as the document has it, "&" and all.
TEST_F(RichTextViewTest, LinkClickOpensTheAddressAsWritten) {
  test::TTempDir dir;
  // The script writes to a temporary name and renames it when done. The loop below waits for
  // opened.txt to exist, and so cannot read it half written.
  const auto opener = dir.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"" +
                                                    (dir / "opened.tmp").string() + "\"\nmv \"" +
                                                    (dir / "opened.tmp").string() + "\" \"" +
                                                    (dir / "opened.txt").string() + "\"\n");
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  // The test's folder comes first in PATH, so its xdg-open is found before an installed one.
  const test::TScopedEnv path("PATH", (dir / "bin").string() + ":" + std::getenv("PATH"));

  TStubWindow window(DefaultLook());
  window.SetInfoText(ReadWholeFile(kFixtures / "word-review.rtf"));
  window.ShowCentred();
  // The picture is not used; the call runs the event loop so that the window is up before the
  // click.
  Capture(window);
  TRichTextView& view = window.InfoBox();
  for (const TLineBox& line : view.Layout().Lines()) {
    for (const TTextPiece& piece : line.Pieces) {
      if (piece.Link < 0) continue;
      // Near the end of the document the view may stop before this line reaches the top, so the
      // click's height below is worked out from the actual ScrollTop.
      view.ScrollTo(line.Top);
      Fl::e_x = view.TextLeft() + piece.X + piece.Width / 2;
      // Two pixels above the baseline, and halfway across the piece, is well inside the link's
      // text.
      Fl::e_y = view.TextTop() + line.Top - view.ScrollTop() + piece.Baseline - 2;
      EXPECT_EQ(view.handle(FL_PUSH), 1);
      EXPECT_EQ(view.handle(FL_RELEASE), 1);
      // The opener is a process of its own; this waits up to 500 times 10 ms, five seconds.
      for (int i = 0; i < 500 && !std::filesystem::exists(dir / "opened.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_EQ(ReadWholeFile(dir / "opened.txt"), "https://www.example.com/suche?q=pakton&lang=de");
      return;
    }
  }
  ADD_FAILURE() << "no link laid out";
}

// For a person to look at: a rich document in the info box, another in the message view.
TEST_F(RichTextViewTest, RichDocumentsInTheInfoBoxAndTheMessageView) {
  TStubWindow window(DefaultLook());
  window.SetCaptionBar("Kopfzeile", "");
  window.SetInfoText(ReadWholeFile(kFixtures / "word-review.rtf"));
  window.ShowCentred();
  TScreenshot shot = Capture(window);
  shot.SavePng(test::ProgramDir().parent_path() / "stub-info-rich.png");
  // The highlighted word, scrolled into sight, is drawn on yellow.
  TRichTextView& info = window.InfoBox();
  const auto& lines = info.Layout().Lines();
  const auto marked = std::find_if(lines.begin(), lines.end(), [](const TLineBox& line) {
    return std::any_of(line.Pieces.begin(), line.Pieces.end(),
                       [](const TTextPiece& piece) { return piece.Style.Back.has_value(); });
  });
  ASSERT_NE(marked, lines.end());
  info.ScrollTo(marked->Top);
  const TTextPiece& piece = *std::find_if(marked->Pieces.begin(), marked->Pieces.end(),
                                          [](const TTextPiece& p) { return p.Style.Back.has_value(); });
  EXPECT_EQ(piece.Style.Back, (TRichColor{255, 255, 0}));
  // One pixel in from the piece's top left corner, where the highlight shows and a letter hardly
  // reaches. Yellow is 0x00FFFF because red is the lowest byte.
  EXPECT_EQ(Capture(window).At(info.TextLeft() + piece.X + 1,
                               info.TextTop() + marked->Top - info.ScrollTop() + piece.Baseline - piece.Ascent + 1),
            0x00FFFFu);

  window.ShowMessageView(ReadWholeFile(kFixtures / "libreoffice-table.rtf"), "Vertrauliche Nachricht");
  shot = Capture(window);
  shot.SavePng(test::ProgramDir().parent_path() / "stub-message-rich.png");
  // The table's cells are framed in grey.
  const TRichTextView& message = window.InfoBox();
  const auto row = std::find_if(message.Layout().Lines().begin(), message.Layout().Lines().end(),
                                [](const TLineBox& line) { return !line.Frames.empty(); });
  ASSERT_NE(row, message.Layout().Lines().end());
  // Frames[1] is the row's second cell: its left edge, at half the row's height, is a point on the
  // line between the first two cells.
  EXPECT_EQ(shot.At(message.TextLeft() + row->Frames[1].X, message.TextTop() + row->Top + row->Height / 2),
            0x808080u);
}

}  // namespace
}  // namespace pakton
