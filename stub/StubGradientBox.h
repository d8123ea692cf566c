#pragma once
// The window's background: a vertical gradient from the start colour at the top to the end
// colour at the bottom.

#include <FL/Fl_Box.H>

#include <cstdint>

namespace pakton {

class TGradientBox : public Fl_Box {
public:
  using Fl_Box::Fl_Box;
  uint32_t Start = 0, End = 0;

protected:
  void draw() override;
};

}  // namespace pakton
