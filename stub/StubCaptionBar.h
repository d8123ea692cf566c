#pragma once
// The theme's caption bar: dragging moves the window, a click opens the address.

#include <FL/Fl_Box.H>

#include <string>

namespace pakton {

class TCaptionBar : public Fl_Box {
public:
  using Fl_Box::Fl_Box;
  std::string Url;

  int handle(int event) override;

private:
  int FStartX = 0, FStartY = 0;
  bool FMoved = false;
};

}  // namespace pakton
