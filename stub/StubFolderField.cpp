/*
 * Answers a mouse press with OnClick, called from a zero-delay timeout once handle has returned.
 */
#include "StubFolderField.h"

#include <FL/Fl.H>

namespace pakton {

// A timeout still pending would call Deferred on a destroyed field.
TFolderField::~TFolderField() { Fl::remove_timeout(Deferred, this); }

int TFolderField::handle(int event) {
  if (event == FL_PUSH && OnClick) {
    Fl::add_timeout(0, Deferred, this);
    return 1;
  }
  return Fl_Input::handle(event);
}

void TFolderField::Deferred(void* self) { static_cast<TFolderField*>(self)->OnClick(); }

}  // namespace pakton
