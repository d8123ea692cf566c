/*
 * Draws a loudspeaker with two sound waves in the middle of the box, mixing Tint into both
 * background and symbol.
 */
#include "StubSpeakerBox.h"

#include <FL/fl_draw.H>

#include <algorithm>

#include "StubFlLook.h"

namespace pakton {

void TSpeakerBox::draw() {
  const auto tinted = [this](Fl_Color base) {
    return fl_color_average(ToFlColor(Tint), base, 100.0f / 255.0f);
  };
  fl_rectf(x(), y(), w(), h(), tinted(FL_WHITE));
  fl_color(tinted(FL_DARK3));
  // The symbol's unit, at least one pixel: a box of 32 by 24 gives 3.
  const int u = std::max(1, std::min(w(), h()) / 8);
  const int cx = x() + w() / 2, cy = y() + h() / 2;
  fl_rectf(cx - 3 * u, cy - u, 2 * u, 2 * u);
  fl_polygon(cx - u, cy - u, cx + u, cy - 3 * u, cx + u, cy + 3 * u, cx - u, cy + u);
  fl_arc(cx, cy - 2 * u, 2 * u, 4 * u, -60, 60);
  fl_arc(cx, cy - 3 * u, 3 * u, 6 * u, -60, 60);
}

}  // namespace pakton
