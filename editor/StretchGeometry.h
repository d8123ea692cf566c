#pragma once
// The selection frame's geometry, free of any toolkit: its eight grab squares, and where
// elements go when the frame is moved or pulled at a square, snapped to the grid and kept
// inside the mock-up. Rectangles are in the mock-up panel's coordinates (below the caption
// bar) at the design resolution.

#include <array>
#include <span>
#include <string>

#include "look/WindowLook.h"

namespace pakton {

struct TPoint {
  int X = 0, Y = 0;
  bool operator==(const TPoint&) const = default;
};

// The panel below the caption bar, where every element but the logo must stay.
struct TArea {
  int Width = 0, Height = 0;
};
inline constexpr TArea kMockupArea{kDesignWindow.Width, kDesignWindow.Height - kDesignWindow.CaptionHeight};

// What a press at a point takes hold of.
enum class TGrab {
  grNone,
  grMove,
  grTopLeft,
  grTop,
  grTopRight,
  grRight,
  grBottomRight,
  grBottom,
  grBottomLeft,
  grLeft,
};

inline constexpr int kGrabSize = 5;

// The squares at the corners and the middles of the edges, centred on the frame's outline,
// in the order of TGrab from grTopLeft.
std::array<TRect, 8> GrabSquares(const TRect& frame);

// A grab square (the sizing grabs) when resizable, else grMove inside the frame, else grNone.
TGrab GrabAt(const TRect& frame, TPoint point, bool resizable);

// The smallest rectangle holding all of them; zero for none.
TRect UnionOf(std::span<const TRect> rects);

// value rounded to the nearest multiple of grid (a grid below 2 changes nothing).
int Snapped(int value, int grid);

struct TGrid {
  int X = 1, Y = 1;
  bool Snap = false;
};

// start pulled at a sizing grab by (dx, dy): the pulled edges move, snapped to the grid, the
// others stay. An element never gets a size below 1; kept inside the area, a pulled edge
// stops at the area's edge.
TRect Resized(const TRect& start, TGrab grab, TPoint delta, const TGrid& grid, bool keepInside,
              const TArea& area = kMockupArea);

// rect moved into the area: its size cut to the area's, its left within 0 and the area's
// width minus its width, its top likewise.
TRect ClampedInside(const TRect& rect, const TArea& area = kMockupArea);

// The move that a group whose members kept inside are kept can make of delta: it stops as a
// whole when one of them reaches an edge, so the group keeps its shape. With the grid, the
// frame's corner lands on the grid.
TPoint GroupDelta(const TRect& frame, std::span<const TRect> keptInside, TPoint delta, const TGrid& grid,
                  const TArea& area = kMockupArea);

// "X: 16 Y: 24 W: 233 H: 25", the page caption while elements are moved.
std::string PositionCaption(const TRect& rect);
// "Position/Größe:  X: 16 Y: 24- W: 233 H: 25", the status line.
std::string PositionStatus(const TRect& rect);

}  // namespace pakton
