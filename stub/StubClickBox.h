#pragma once
// A box that reacts to a click: the logo, the web link and the voice button.

#include <FL/Fl_Box.H>

#include <functional>

namespace pakton {

class TClickBox : public Fl_Box {
public:
  using Fl_Box::Fl_Box;
  std::function<void()> OnClick;

  int handle(int event) override;
};

}  // namespace pakton
