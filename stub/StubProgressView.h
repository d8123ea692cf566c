#pragma once
// Progress as a bar (horizontal or vertical) or, without a known end, as moving bullets.

#include <FL/Fl_Widget.H>

#include <cstdint>

namespace pakton {

class TProgressView : public Fl_Widget {
public:
  TProgressView(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
  ~TProgressView() override;
  uint32_t Color = 0, Back = 0xFFFFFF;
  bool Vertical = false;
  bool Marquee = false;

  void SetValue(int percent);
  // Runs the bullets while on, in marquee mode.
  void Animate(bool on);

protected:
  void draw() override;

private:
  static void Tick(void* self);
  int FValue = 0;
  int FPhase = 0;
};

}  // namespace pakton
