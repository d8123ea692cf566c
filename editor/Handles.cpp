/*
 * Moves and resizes the selected elements of the theme document, by a drag or in single steps.
 * BeginDrag records the start bounds, each DragTo computes new bounds from them, and EndDrag or
 * Detach ends the drag. The moves of a drag and of Nudge share MoveFrom; only a single element can
 * be resized.
 */
#include "editor/Handles.h"

#include <algorithm>

#include "editor/EditorTools.h"

namespace pakton {

void TStretchHandle::Attach(TWindowElement element) {
  Detach();
  Add(element);
}

void TStretchHandle::Add(TWindowElement element) {
  if (IsMovable(element) && !IsAttached(element)) FAttached.push_back(element);
}

void TStretchHandle::Detach() {
  FAttached.clear();
  EndDrag();
}

bool TStretchHandle::IsAttached(TWindowElement element) const {
  return std::find(FAttached.begin(), FAttached.end(), element) != FAttached.end();
}

std::vector<TRect> TStretchHandle::CurrentBounds() const {
  std::vector<TRect> bounds;
  for (const TWindowElement element : FAttached) bounds.push_back(FDocument.Bounds(element));
  return bounds;
}

TRect TStretchHandle::Frame() const { return UnionOf(CurrentBounds()); }

TGrab TStretchHandle::GrabAt(TPoint point) const {
  if (FAttached.empty()) return TGrab::grNone;
  return pakton::GrabAt(Frame(), point, Resizable());
}

bool TStretchHandle::BeginDrag(TPoint at, TGrab grab) {
  if (FAttached.empty() || Locked || grab == TGrab::grNone) return false;
  if (grab != TGrab::grMove && !Resizable()) return false;
  FGrab = grab;
  FDragStart = at;
  FStartBounds = CurrentBounds();
  return true;
}

bool TStretchHandle::DragTo(TPoint at) {
  if (!Dragging()) return false;
  // Measured from the start of the drag, not from the last mouse position, so rounding to the grid
  // does not add up.
  const TPoint delta{at.X - FDragStart.X, at.Y - FDragStart.Y};
  if (FGrab == TGrab::grMove) return MoveFrom(FStartBounds, delta);
  // BeginDrag lets a sizing grab through only for a single element, so front() is the whole
  // selection.
  const TWindowElement element = FAttached.front();
  const TRect resized = Resized(FStartBounds.front(), FGrab, delta, Grid, KeptInside(element));
  const bool changed = resized != FDocument.Bounds(element);
  FDocument.SetBounds(element, resized);
  return changed;
}

bool TStretchHandle::Nudge(TPoint delta) {
  if (FAttached.empty() || Locked) return false;
  return MoveFrom(CurrentBounds(), delta);
}

// start[i] belongs to FAttached[i], so the selection must stay the same from BeginDrag to the last
// DragTo. The group shares one delta; the logo counts in the union but not in kept.
bool TStretchHandle::MoveFrom(const std::vector<TRect>& start, TPoint delta) {
  std::vector<TRect> kept;
  for (size_t i = 0; i < FAttached.size(); ++i)
    if (KeptInside(FAttached[i])) kept.push_back(start[i]);
  const TPoint move = GroupDelta(UnionOf(start), kept, delta, Grid);
  bool changed = false;
  for (size_t i = 0; i < FAttached.size(); ++i) {
    TRect moved{start[i].Left + move.X, start[i].Top + move.Y, start[i].Width, start[i].Height};
    if (KeptInside(FAttached[i])) moved = ClampedInside(moved);
    changed = changed || moved != FDocument.Bounds(FAttached[i]);
    FDocument.SetBounds(FAttached[i], moved);
  }
  return changed;
}

}  // namespace pakton
