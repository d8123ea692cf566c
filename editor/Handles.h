#pragma once
// TStretchHandle: the selection frame of the mock-up, without a toolkit. It holds the
// selected elements, moves them together with the mouse or the arrow keys, resizes a single
// one from its grab squares, snaps to its grid and keeps every element but the logo inside
// the mock-up. The mock-up draws it and forwards the mouse and the keys.

#include <vector>

#include "editor/StretchGeometry.h"
#include "editor/ThemeDocument.h"

namespace pakton {

class TStretchHandle {
public:
  explicit TStretchHandle(TThemeDocument& document) : FDocument(document) {}

  TColor PrimaryColor = 0xFF0000;    // one element: blue
  TColor SecondaryColor = 0x808080;  // several: grey, and they cannot be resized
  TGrid Grid;
  bool Locked = false;

  // The frame takes only elements it can move; Attach replaces the selection, Add adds.
  void Attach(TWindowElement element);
  void Add(TWindowElement element);
  void Detach();
  const std::vector<TWindowElement>& Attached() const { return FAttached; }
  bool IsAttached(TWindowElement element) const;

  TRect Frame() const;
  TColor FrameColor() const { return FAttached.size() > 1 ? SecondaryColor : PrimaryColor; }
  bool Resizable() const { return FAttached.size() == 1 && !Locked; }
  TGrab GrabAt(TPoint point) const;

  // A drag from at: grMove moves the selection, a sizing grab resizes the single element.
  // False when there is nothing to drag.
  bool BeginDrag(TPoint at, TGrab grab);
  // True when an element changed its bounds.
  bool DragTo(TPoint at);
  void EndDrag() { FGrab = TGrab::grNone; }
  bool Dragging() const { return FGrab != TGrab::grNone; }

  // The arrow keys: the selection moves by (dx, dy). True when an element moved.
  bool Nudge(TPoint delta);

private:
  // Sets every attached element to its start bounds moved by delta, as a group.
  bool MoveFrom(const std::vector<TRect>& start, TPoint delta);
  std::vector<TRect> CurrentBounds() const;

  TThemeDocument& FDocument;
  std::vector<TWindowElement> FAttached;
  TGrab FGrab = TGrab::grNone;
  TPoint FDragStart;
  std::vector<TRect> FStartBounds;
};

}  // namespace pakton
