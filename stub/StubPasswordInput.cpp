/*
 * Turns a press and release of either Enter key into one OnEnter call.
 */
#include "StubPasswordInput.h"

#include <FL/Fl.H>

#include <utility>

namespace pakton {

int TPasswordInput::handle(int event) {
  const bool enter = Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter;
  if (event == FL_KEYBOARD && enter) {
    FEnterDown = true;
    return 1;
  }
  // Clearing the mark here lets one key-down confirm only once.
  if (event == FL_KEYUP && enter && std::exchange(FEnterDown, false)) {
    if (OnEnter) OnEnter();
    return 1;
  }
  if (event == FL_UNFOCUS) FEnterDown = false;
  return Fl_Input::handle(event);
}

}  // namespace pakton
