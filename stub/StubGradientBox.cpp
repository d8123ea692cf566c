/*
 * Paints the box row by row, mixing each colour channel linearly from Start to End.
 */
#include "StubGradientBox.h"

#include <FL/fl_draw.H>

#include <algorithm>

namespace pakton {

void TGradientBox::draw() {
  // A height of 101 gives 100 steps, so row 100 is exactly End; a one-row box divides by 1, not 0.
  const int steps = std::max(1, h() - 1);
  for (int row = 0; row < h(); ++row) {
    const auto mix = [&](int shift) {
      const int a = static_cast<int>((Start >> shift) & 0xFF), b = static_cast<int>((End >> shift) & 0xFF);
      return static_cast<uchar>(a + (b - a) * row / steps);
    };
    fl_color(fl_rgb_color(mix(0), mix(8), mix(16)));
    fl_xyline(x(), y() + row, x() + w() - 1);
  }
}

}  // namespace pakton
