// TStretchHandle on a theme: selecting, moving one or several elements with the mouse and
// the arrow keys, resizing one, and what stops them.

#include <gtest/gtest.h>

#include "editor/EditorDefaults.h"
#include "editor/Handles.h"

namespace pakton {
namespace {

using enum TWindowElement;

// gtest builds a fresh fixture for each test, so a test starts with the default layout, an
// unmodified document and an empty selection. Nothing carries over from one test to the next.
class StretchHandleTest : public ::testing::Test {
protected:
  // The bounds are read at the moment of the call, so a second drag starts from where the first
  // one left the element.
  TPoint Centre(TWindowElement element) const {
    const TRect r = Document.Bounds(element);
    return {r.Left + r.Width / 2, r.Top + r.Height / 2};
  }
  // A drag of the selection from the element's middle by delta.
  bool Drag(TWindowElement from, TPoint delta, TGrab grab = TGrab::grMove) {
    // The press lands in the middle of the element, away from its edges, and the pointer then goes
    // there plus delta in a single step.
    const TPoint start = Centre(from);
    if (!Handle.BeginDrag(start, grab)) return false;
    // The answer is taken before EndDrag and handed on, so callers learn whether this drag changed
    // anything.
    const bool changed = Handle.DragTo({start.X + delta.X, start.Y + delta.Y});
    Handle.EndDrag();
    return changed;
  }

  // Declared before Handle because members are built in this order and Handle is constructed from
  // the document.
  TThemeDocument Document{EditorDefaultLayout()};
  TStretchHandle Handle{Document};
};

TEST_F(StretchHandleTest, TakesOnlyElementsItCanMove) {
  Handle.Attach(weCaptionBar);
  Handle.Add(weBackground);
  Handle.Add(weUserField);
  EXPECT_TRUE(Handle.Attached().empty());
  // With an empty selection there is nothing to hold, so no drag begins.
  EXPECT_FALSE(Handle.BeginDrag({10, 10}, TGrab::grMove));
  Handle.Attach(weOKButton);
  // Adding an element twice keeps one entry, and the list stays in the order of adding.
  Handle.Add(weOKButton);
  Handle.Add(weCancelButton);
  EXPECT_EQ(Handle.Attached(), (std::vector{weOKButton, weCancelButton}));
  // Attach replaces the whole selection, where Add extends it.
  Handle.Attach(weLogo);
  EXPECT_EQ(Handle.Attached(), std::vector{weLogo});
  Handle.Detach();
  EXPECT_TRUE(Handle.Attached().empty());
}

TEST_F(StretchHandleTest, AnElementMovedPastTheRightEdgeStopsAtIt) {
  Handle.Attach(weOKButton);
  EXPECT_TRUE(Drag(weOKButton, {1000, 5}));
  // The button is 193 wide in an area of 662, so its left side ends at 469. Each axis is limited
  // on its own: the 5 pixels down still count, 236 + 5 = 241.
  EXPECT_EQ(Document.Bounds(weOKButton), (TRect{662 - 193, 241, 193, 73}));
  EXPECT_TRUE(Document.Modified());
  EXPECT_TRUE(Drag(weOKButton, {-2000, -2000}));
  EXPECT_EQ(Document.Bounds(weOKButton), (TRect{0, 0, 193, 73}));
  EXPECT_TRUE(Drag(weOKButton, {0, 2000}));
  EXPECT_EQ(Document.Bounds(weOKButton).Top, 401 - 73);
}

TEST_F(StretchHandleTest, TheLogoMayLeaveTheMockup) {
  Handle.Attach(weLogo);
  EXPECT_TRUE(Drag(weLogo, {1000, -50}));
  // The logo starts at 456, 8 and takes the full delta: 456 + 1000 = 1456 and 8 - 50 = -42.
  EXPECT_EQ(Document.Bounds(weLogo), (TRect{1456, -42, 193, 169}));
}

TEST_F(StretchHandleTest, AGroupKeepsItsShapeAgainstAnEdge) {
  Handle.Attach(weOKButton);  // 456, 236, 193 x 73
  Handle.Add(weImportButton);  // 336, 23, 81 x 30
  Handle.Add(weLogo);
  EXPECT_EQ(Handle.FrameColor(), Handle.SecondaryColor);
  // The button on the right has 662 - 193 - 456 = 13 pixels left, and that limits the whole group:
  // 456 + 13 = 469 and 336 + 13 = 349. Limiting each element separately would push them together.
  EXPECT_TRUE(Drag(weImportButton, {1000, 0}));
  EXPECT_EQ(Document.Bounds(weOKButton).Left, 469);
  EXPECT_EQ(Document.Bounds(weImportButton).Left, 349);
  EXPECT_EQ(Document.Bounds(weLogo).Left, 469);  // moves with its group
}

TEST_F(StretchHandleTest, OnlyASingleElementIsResized) {
  Handle.Attach(weOKButton);
  EXPECT_EQ(Handle.FrameColor(), Handle.PrimaryColor);
  const TRect ok = Document.Bounds(weOKButton);
  // The last pixel column inside the button at half its height, which lies in the grab square of
  // the right edge.
  const TPoint right{ok.Left + ok.Width - 1, ok.Top + ok.Height / 2};
  EXPECT_EQ(Handle.GrabAt(right), TGrab::grRight);
  ASSERT_TRUE(Handle.BeginDrag(right, TGrab::grRight));
  EXPECT_TRUE(Handle.DragTo({right.X - 1000, right.Y}));
  EXPECT_EQ(Document.Bounds(weOKButton), (TRect{ok.Left, ok.Top, 1, ok.Height}));
  // The same drag goes on after the width has shrunk to 1, and the edge can be pulled out again
  // without a new press. It stops at 662, which leaves a width of 662 - 456 = 206.
  EXPECT_TRUE(Handle.DragTo({right.X + 1000, right.Y}));
  EXPECT_EQ(Document.Bounds(weOKButton), (TRect{ok.Left, ok.Top, 662 - ok.Left, ok.Height}));
  Handle.EndDrag();

  // With a second element the same point only moves, and a drag that asks for an edge is refused.
  Handle.Add(weCancelButton);
  EXPECT_EQ(Handle.GrabAt(right), TGrab::grMove);
  EXPECT_FALSE(Handle.BeginDrag(right, TGrab::grRight));
}

TEST_F(StretchHandleTest, ArrowKeysMoveByOnePixelAndStopAtTheEdge) {
  Handle.Attach(wePasswordField);  // left 17
  // Seventeen steps bring the left side from 17 to 0. The next one has no room and reports that
  // nothing changed.
  for (int i = 0; i < 17; ++i) EXPECT_TRUE(Handle.Nudge({-1, 0}));
  EXPECT_FALSE(Handle.Nudge({-1, 0}));
  EXPECT_EQ(Document.Bounds(wePasswordField).Left, 0);
  EXPECT_TRUE(Handle.Nudge({0, 1}));
  EXPECT_EQ(Document.Bounds(wePasswordField).Top, 61);
}

TEST_F(StretchHandleTest, ALockedFrameMovesNothing) {
  Handle.Attach(weOKButton);
  // The selection stays attached; the lock alone refuses both the keys and the mouse.
  Handle.Locked = true;
  EXPECT_FALSE(Handle.Nudge({1, 0}));
  EXPECT_FALSE(Handle.BeginDrag(Centre(weOKButton), TGrab::grMove));
  EXPECT_FALSE(Document.Modified());
}

TEST_F(StretchHandleTest, SnapsToItsGrid) {
  Handle.Grid = {10, 10, true};
  Handle.Attach(weOKButton);  // 456, 236
  // The corner goes to 458, 238 and from there to the nearest grid lines, 460 and 240.
  EXPECT_TRUE(Drag(weOKButton, {2, 2}));
  EXPECT_EQ(Document.Bounds(weOKButton).Left, 460);
  EXPECT_EQ(Document.Bounds(weOKButton).Top, 240);
}

TEST_F(StretchHandleTest, AClickWithoutAMoveChangesNothing) {
  Handle.Attach(weOKButton);
  EXPECT_FALSE(Drag(weOKButton, {0, 0}));
  EXPECT_FALSE(Document.Modified());
}

}  // namespace
}  // namespace pakton
