/*
 * Calls OnClick when the button is released inside the box; without a handler it behaves like a
 * plain Fl_Box.
 */
#include "StubClickBox.h"

#include <FL/Fl.H>

namespace pakton {

int TClickBox::handle(int event) {
  // FLTK sends the release only to a widget that accepted the push.
  if (event == FL_PUSH && OnClick) return 1;
  if (event == FL_RELEASE && OnClick && Fl::event_inside(this)) {
    OnClick();
    return 1;
  }
  return Fl_Box::handle(event);
}

}  // namespace pakton
