/*
 * Draws progress as a filled bar or as five moving circles. Animate starts a timeout that Tick
 * renews until Animate or the destructor removes it.
 */
#include "StubProgressView.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "StubFlLook.h"

namespace pakton {

TProgressView::~TProgressView() { Fl::remove_timeout(Tick, this); }

void TProgressView::SetValue(int percent) {
  FValue = std::clamp(percent, 0, 100);
  redraw();
}

void TProgressView::Animate(bool on) {
  // Removing first keeps repeated calls from running two timers at once.
  Fl::remove_timeout(Tick, this);
  if (on && Marquee) Fl::add_timeout(0.05, Tick, this);
}

void TProgressView::draw() {
  fl_rectf(x(), y(), w(), h(), ToFlColor(Back));
  fl_color(ToFlColor(Color));
  if (Marquee) {
    const int size = std::max(2, h() - 4);
    for (int i = 0; i < 5; ++i) {
      // With a width of 100, a height of 20 and a phase of 30, the circles start at 30, 50, 70, 90
      // and, wrapped round, 10.
      const int cx = x() + (FPhase + i * (size + 4)) % std::max(1, w());
      fl_pie(cx, y() + (h() - size) / 2, size, size, 0, 360);
    }
    return;
  }
  if (Vertical) {
    // Fills from the bottom up.
    const int filled = h() * FValue / 100;
    fl_rectf(x(), y() + h() - filled, w(), filled);
  } else {
    fl_rectf(x(), y(), w() * FValue / 100, h());
  }
}

void TProgressView::Tick(void* self) {
  auto* view = static_cast<TProgressView*>(self);
  view->FPhase = (view->FPhase + 3) % std::max(1, view->w());
  view->redraw();
  Fl::repeat_timeout(0.05, Tick, self);
}

}  // namespace pakton
