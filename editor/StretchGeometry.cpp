/*
 * Works out which part of the selection frame a point hits and where rectangles end up when they
 * are pulled or moved. A press goes through GrabAt; its result then decides whether Resized pulls
 * single edges or GroupDelta finds one common move for several rectangles. Both snap to the grid
 * first and apply the area's limits afterwards, so an element stopped at an edge may lie off the
 * grid. Right and bottom edges are exclusive throughout: left plus width, top plus height.
 */
#include "editor/StretchGeometry.h"

#include <algorithm>
#include <climits>

namespace pakton {

namespace {

bool Contains(const TRect& rect, TPoint point) {
  return point.X >= rect.Left && point.X < rect.Left + rect.Width && point.Y >= rect.Top &&
         point.Y < rect.Top + rect.Height;
}

// Which edges a grab pulls.
struct TEdges {
  bool Left = false, Top = false, Right = false, Bottom = false;
};

TEdges EdgesOf(TGrab grab) {
  switch (grab) {
    case TGrab::grTopLeft: return {.Left = true, .Top = true};
    case TGrab::grTop: return {.Top = true};
    case TGrab::grTopRight: return {.Top = true, .Right = true};
    case TGrab::grRight: return {.Right = true};
    case TGrab::grBottomRight: return {.Right = true, .Bottom = true};
    case TGrab::grBottom: return {.Bottom = true};
    case TGrab::grBottomLeft: return {.Left = true, .Bottom = true};
    case TGrab::grLeft: return {.Left = true};
    case TGrab::grNone:
    case TGrab::grMove: break;
  }
  // No edge is pulled for grNone and grMove, so Resized then only raises a width or height below 1
  // to 1.
  return {};
}

// One pulled edge: moved, snapped, stopped at the area's edge when kept inside, and at
// least one pixel from the opposite edge.
int PullLow(int edge, int delta, int grid, bool snap, bool keepInside, int opposite) {
  // The order sets the priority: the area's edge overrides the grid, and the minimum size
  // overrides both. With edge 3, delta -10 and grid 8, -7 snaps to -8 and is then stopped at 0.
  int moved = snap ? Snapped(edge + delta, grid) : edge + delta;
  if (keepInside) moved = std::max(moved, 0);
  return std::min(moved, opposite - 1);
}

int PullHigh(int edge, int delta, int grid, bool snap, bool keepInside, int limit, int opposite) {
  int moved = snap ? Snapped(edge + delta, grid) : edge + delta;
  if (keepInside) moved = std::min(moved, limit);
  return std::max(moved, opposite + 1);
}

// The part of delta that keeps every low edge at or above 0 and every high edge at or below
// limit; the whole delta when the members cannot all fit.
int ClampDelta(int delta, int low, int high) { return low <= high ? std::clamp(delta, low, high) : delta; }

}  // namespace

std::array<TRect, 8> GrabSquares(const TRect& frame) {
  const int half = kGrabSize / 2;
  // The -1 centres the square on the frame's last pixel, not on the exclusive edge: left 10 and
  // width 20 end at pixel 29, so the square covers 27 to 31.
  const int left = frame.Left - half, right = frame.Left + frame.Width - 1 - half;
  const int top = frame.Top - half, bottom = frame.Top + frame.Height - 1 - half;
  const int middleX = frame.Left + frame.Width / 2 - half, middleY = frame.Top + frame.Height / 2 - half;
  const auto square = [](int x, int y) { return TRect{x, y, kGrabSize, kGrabSize}; };
  // Clockwise from the top left. GrabAt adds the index to grTopLeft, so index 3 must be the right
  // edge's square; a change of order here needs the same change in TGrab.
  return {square(left, top),      square(middleX, top),    square(right, top),   square(right, middleY),
          square(right, bottom),  square(middleX, bottom), square(left, bottom), square(left, middleY)};
}

TGrab GrabAt(const TRect& frame, TPoint point, bool resizable) {
  if (resizable) {
    // The squares come before the frame's inside because they overlap it. On a tiny frame they
    // also overlap each other, and the first in order wins.
    const auto squares = GrabSquares(frame);
    for (size_t i = 0; i < squares.size(); ++i)
      if (Contains(squares[i], point)) return static_cast<TGrab>(static_cast<int>(TGrab::grTopLeft) + static_cast<int>(i));
  }
  return Contains(frame, point) ? TGrab::grMove : TGrab::grNone;
}

TRect UnionOf(std::span<const TRect> rects) {
  if (rects.empty()) return {};
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (const TRect& r : rects) {
    left = std::min(left, r.Left);
    top = std::min(top, r.Top);
    right = std::max(right, r.Left + r.Width);
    bottom = std::max(bottom, r.Top + r.Height);
  }
  return {left, top, right - left, bottom - top};
}

int Snapped(int value, int grid) {
  if (grid < 2) return value;
  const int shifted = value + grid / 2;
  // The second modulo makes the remainder non-negative for values below zero: -5 on grid 8 is
  // shifted to -1, whose remainder becomes 7, giving -8. Halfway values go up, as 12 does to 16.
  return shifted - ((shifted % grid) + grid) % grid;
}

TRect Resized(const TRect& start, TGrab grab, TPoint delta, const TGrid& grid, bool keepInside, const TArea& area) {
  const TEdges pull = EdgesOf(grab);
  int left = start.Left, top = start.Top;
  // A start size below 1 counts as 1, so the edges are in order before PullLow and PullHigh
  // measure against the opposite one.
  int right = start.Left + std::max(1, start.Width), bottom = start.Top + std::max(1, start.Height);
  if (pull.Left) left = PullLow(left, delta.X, grid.X, grid.Snap, keepInside, right);
  if (pull.Right) right = PullHigh(right, delta.X, grid.X, grid.Snap, keepInside, area.Width, left);
  if (pull.Top) top = PullLow(top, delta.Y, grid.Y, grid.Snap, keepInside, bottom);
  if (pull.Bottom) bottom = PullHigh(bottom, delta.Y, grid.Y, grid.Snap, keepInside, area.Height, top);
  return {left, top, right - left, bottom - top};
}

TRect ClampedInside(const TRect& rect, const TArea& area) {
  // Cutting the size first keeps the upper bounds in the next line at 0 or more, as std::clamp
  // needs. The area itself must be at least 1 x 1.
  const int width = std::clamp(rect.Width, 1, area.Width), height = std::clamp(rect.Height, 1, area.Height);
  return {std::clamp(rect.Left, 0, area.Width - width), std::clamp(rect.Top, 0, area.Height - height), width, height};
}

TPoint GroupDelta(const TRect& frame, std::span<const TRect> keptInside, TPoint delta, const TGrid& grid,
                  const TArea& area) {
  if (grid.Snap) {
    // Snaps the corner's target, not the distance: a frame at 10 moved by 5 on grid 8 aims at 15,
    // lands on 16 and gives a delta of 6.
    delta.X = Snapped(frame.Left + delta.X, grid.X) - frame.Left;
    delta.Y = Snapped(frame.Top + delta.Y, grid.Y) - frame.Top;
  }
  if (keptInside.empty()) return delta;
  // Narrows the range of moves to what every kept rectangle allows. In an area 300 wide, one at
  // left 20 with width 100 allows -20 to 180.
  int lowX = INT_MIN, highX = INT_MAX, lowY = INT_MIN, highY = INT_MAX;
  for (const TRect& r : keptInside) {
    lowX = std::max(lowX, -r.Left);
    highX = std::min(highX, area.Width - (r.Left + r.Width));
    lowY = std::max(lowY, -r.Top);
    highY = std::min(highY, area.Height - (r.Top + r.Height));
  }
  return {ClampDelta(delta.X, lowX, highX), ClampDelta(delta.Y, lowY, highY)};
}

std::string PositionCaption(const TRect& rect) {
  return "X: " + std::to_string(rect.Left) + " Y: " + std::to_string(rect.Top) + " W: " + std::to_string(rect.Width) +
         " H: " + std::to_string(rect.Height);
}

std::string PositionStatus(const TRect& rect) {
  return "Position/Größe:  X: " + std::to_string(rect.Left) + " Y: " + std::to_string(rect.Top) +
         "- W: " + std::to_string(rect.Width) + " H: " + std::to_string(rect.Height);
}

}  // namespace pakton
