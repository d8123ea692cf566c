// The selection frame's geometry: grab squares, resizing, keeping inside the mock-up, group
// moves against an edge, the grid, and the position texts.

#include <gtest/gtest.h>

#include <vector>

#include "editor/StretchGeometry.h"

namespace pakton {

// For readable failures.
void PrintTo(const TRect& r, std::ostream* out) {
  *out << "{" << r.Left << ", " << r.Top << ", " << r.Width << ", " << r.Height << "}";
}
// Both functions stay outside the unnamed namespace below: gtest finds them by argument-dependent
// lookup, which does not look in there.
void PrintTo(const TPoint& p, std::ostream* out) { *out << "(" << p.X << ", " << p.Y << ")"; }

namespace {

using enum TGrab;

// Covers the columns 100 to 139 and the rows 50 to 69; the right and bottom edges at 140 and 70
// are already outside. Nearly all numbers in the tables below follow from this.
constexpr TRect kFrame{100, 50, 40, 20};

TEST(StretchGeometry, MockupAreaIsThePanelBelowTheCaptionBar) {
  EXPECT_EQ(kMockupArea.Width, 662);
  EXPECT_EQ(kMockupArea.Height, 401);
}

TEST(StretchGeometry, GrabSquaresSitOnTheCornersAndEdgeMiddles) {
  // Each square is 5 x 5 around a pixel of the frame, so it begins 2 before it: the corner 100, 50
  // gives 98, 48. On the right and at the bottom the last pixel inside counts, 139 - 2 = 137 and
  // 69 - 2 = 67. The order is clockwise from the top left.
  const auto squares = GrabSquares(kFrame);
  const std::vector<TRect> expected{{98, 48, 5, 5},  {118, 48, 5, 5}, {137, 48, 5, 5}, {137, 58, 5, 5},
                                    {137, 67, 5, 5}, {118, 67, 5, 5}, {98, 67, 5, 5},  {98, 58, 5, 5}};
  EXPECT_EQ(std::vector<TRect>(squares.begin(), squares.end()), expected);
}

struct TGrabCase {
  TPoint Point;
  // When false the squares do not exist, and a point gives either a move or nothing.
  bool Resizable;
  TGrab Grab;
};

class GrabAtTest : public ::testing::TestWithParam<TGrabCase> {};

TEST_P(GrabAtTest, FindsWhatAPressTakesHoldOf) {
  EXPECT_EQ(GrabAt(kFrame, GetParam().Point, GetParam().Resizable), GetParam().Grab);
}

// A square reaches 2 pixels beyond the frame, so 98, 48 still takes the corner and 97, 47 no
// longer does. Without resizing the same corner only moves, and 140, 60 is the first column
// outside.
INSTANTIATE_TEST_SUITE_P(
    Points, GrabAtTest,
    ::testing::Values(TGrabCase{{100, 50}, true, grTopLeft}, TGrabCase{{98, 48}, true, grTopLeft},
                      TGrabCase{{120, 49}, true, grTop}, TGrabCase{{141, 52}, true, grTopRight},
                      TGrabCase{{139, 60}, true, grRight}, TGrabCase{{139, 69}, true, grBottomRight},
                      TGrabCase{{120, 71}, true, grBottom}, TGrabCase{{99, 70}, true, grBottomLeft},
                      TGrabCase{{100, 60}, true, grLeft}, TGrabCase{{120, 60}, true, grMove},
                      TGrabCase{{100, 50}, false, grMove}, TGrabCase{{97, 47}, true, grNone},
                      TGrabCase{{97, 47}, false, grNone}, TGrabCase{{140, 60}, false, grNone}));

struct TResizeCase {
  const char* Name;
  TGrab Grab;
  TPoint Delta;
  // Left empty, the edges go wherever the pointer takes them. The third value switches snapping
  // on; with false the other two have no effect.
  TGrid Grid;
  // False lets the frame go beyond the mock-up, as the logo may.
  bool KeepInside;
  TRect Result;
};

class ResizedTest : public ::testing::TestWithParam<TResizeCase> {};

// The edge opposite the grabbed one stays where it is, so pulling the left edge changes both Left
// and Width. Movement across a single edge is ignored, such as the 99 down in the first case.
TEST_P(ResizedTest, PullsOnlyTheGrabbedEdges) {
  const TResizeCase& c = GetParam();
  EXPECT_EQ(Resized(kFrame, c.Grab, c.Delta, c.Grid, c.KeepInside), c.Result) << c.Name;
}

// The smallest size is 1: pulled from the left, the right edge stays at 140 and Left stops at 139.
// With the grid it is the edge that snaps, not the width: 140 + 3 = 143 goes to 144 and gives 44,
// and 100 - 3 = 97 goes to 96.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResizedTest,
    ::testing::Values(
        TResizeCase{"right wider", grRight, {10, 99}, {}, true, {100, 50, 50, 20}},
        TResizeCase{"left narrower", grLeft, {10, 0}, {}, true, {110, 50, 30, 20}},
        TResizeCase{"top taller", grTop, {0, -10}, {}, true, {100, 40, 40, 30}},
        TResizeCase{"bottom", grBottom, {0, 5}, {}, true, {100, 50, 40, 25}},
        TResizeCase{"bottom right", grBottomRight, {5, 5}, {}, true, {100, 50, 45, 25}},
        TResizeCase{"top left", grTopLeft, {-5, -5}, {}, true, {95, 45, 45, 25}},
        TResizeCase{"top right", grTopRight, {5, -5}, {}, true, {100, 45, 45, 25}},
        TResizeCase{"bottom left", grBottomLeft, {-5, 5}, {}, true, {95, 50, 45, 25}},
        TResizeCase{"left stops at the area's edge", grLeft, {-200, 0}, {}, true, {0, 50, 140, 20}},
        TResizeCase{"right stops at the area's edge", grRight, {1000, 0}, {}, true, {100, 50, 562, 20}},
        TResizeCase{"bottom stops at the area's edge", grBottom, {0, 1000}, {}, true, {100, 50, 40, 351}},
        TResizeCase{"top stops at the area's edge", grTop, {0, -60}, {}, true, {100, 0, 40, 70}},
        TResizeCase{"the logo may leave", grLeft, {-200, 0}, {}, false, {-100, 50, 240, 20}},
        TResizeCase{"never narrower than 1 from the right", grRight, {-100, 0}, {}, true, {100, 50, 1, 20}},
        TResizeCase{"never narrower than 1 from the left", grLeft, {100, 0}, {}, true, {139, 50, 1, 20}},
        TResizeCase{"never lower than 1 from the top", grTop, {0, 30}, {}, true, {100, 69, 40, 1}},
        TResizeCase{"never lower than 1, not kept inside", grBottom, {0, -50}, {}, false, {100, 50, 40, 1}},
        TResizeCase{"the grid takes the nearest line", grRight, {3, 0}, {8, 8, true}, true, {100, 50, 44, 20}},
        TResizeCase{"the grid on the left edge", grLeft, {-3, 0}, {8, 8, true}, true, {96, 50, 44, 20}},
        TResizeCase{"grid without snap", grRight, {3, 0}, {8, 8, false}, true, {100, 50, 43, 20}},
        TResizeCase{"a move is no resize", grMove, {3, 3}, {}, true, kFrame}));

struct TClampCase {
  TRect Rect, Result;
};

class ClampedInsideTest : public ::testing::TestWithParam<TClampCase> {};

// The size is settled before the place. An element is moved back in with its size unchanged if it
// fits, cut to the area if it is larger, and raised to at least 1 x 1.
TEST_P(ClampedInsideTest, KeepsTheElementInsideTheMockup) { EXPECT_EQ(ClampedInside(GetParam().Rect), GetParam().Result); }

// In the first case 662 - 105 = 557 is the furthest place to the right, in the third 401 - 20 =
// 381 the lowest. The last one already lies inside and comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, ClampedInsideTest,
                         ::testing::Values(TClampCase{{600, 10, 105, 73}, {557, 10, 105, 73}},
                                           TClampCase{{-5, -7, 10, 10}, {0, 0, 10, 10}},
                                           TClampCase{{0, 390, 10, 20}, {0, 381, 10, 20}},
                                           TClampCase{{10, 10, 700, 500}, {0, 0, 662, 401}},
                                           TClampCase{{10, 10, 0, -3}, {10, 10, 1, 1}},
                                           TClampCase{{16, 24, 233, 25}, {16, 24, 233, 25}}));

// The delta is cut until every member that fits stays inside, and then applies to all of them.
// With the grid it is the frame's corner that snaps: 500 + 5 = 505 goes to 504 and 10 + 3 = 13 to
// 16, which makes the delta 4, 6.
TEST(StretchGeometry, AGroupStopsAsAWholeAtAnEdge) {
  const std::vector<TRect> members{{500, 10, 100, 20}, {540, 100, 100, 20}};
  const TRect frame = UnionOf(members);
  // From 500 to 640 across and from 10 to 120 down.
  EXPECT_EQ(frame, (TRect{500, 10, 140, 110}));
  EXPECT_EQ(GroupDelta(frame, members, {100, 0}, {}), (TPoint{22, 0}));     // the lower one reaches 662
  // Here the first member is the limit on both axes, with 500 to its left and 10 above it.
  EXPECT_EQ(GroupDelta(frame, members, {-1000, -1000}, {}), (TPoint{-500, -10}));
  EXPECT_EQ(GroupDelta(frame, members, {0, 1000}, {}), (TPoint{0, 281}));   // 401 - 120
  EXPECT_EQ(GroupDelta(frame, members, {5, 5}, {}), (TPoint{5, 5}));
  // Only the logo: nothing holds it.
  EXPECT_EQ(GroupDelta(frame, {}, {1000, -1000}, {}), (TPoint{1000, -1000}));
  // A member that cannot fit does not hold the others back.
  const std::vector<TRect> wide{{0, 0, 700, 10}};
  // At 700 the member is wider than the area, so no delta could bring it inside. It sets no limit,
  // and the 30 pass through unchanged.
  EXPECT_EQ(GroupDelta(UnionOf(wide), wide, {30, 0}, {}), (TPoint{30, 0}));
  // With the grid the frame's corner lands on it.
  EXPECT_EQ(GroupDelta(frame, members, {5, 3}, {8, 8, true}), (TPoint{4, 6}));
}

// An empty list has no first rectangle to start from, so the result is the default one.
TEST(StretchGeometry, UnionOfNothingIsEmpty) { EXPECT_EQ(UnionOf({}), TRect{}); }

TEST(StretchGeometry, PositionTexts) {
  EXPECT_EQ(PositionCaption({16, 24, 233, 25}), "X: 16 Y: 24 W: 233 H: 25");
  // Y is negative here, which a real position can be, since the logo may leave the mock-up.
  EXPECT_EQ(PositionStatus({557, -3, 105, 73}), "Position/Größe:  X: 557 Y: -3- W: 105 H: 73");
}

}  // namespace
}  // namespace pakton
