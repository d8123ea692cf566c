#include "StubFolderField.h"

#include <FL/Fl.H>

namespace pakton {

TFolderField::~TFolderField() { Fl::remove_timeout(Deferred, this); }

int TFolderField::handle(int event) {
  const int handled = Fl_Input::handle(event);
  if (event == FL_FOCUS && OnFocus) Fl::add_timeout(0, Deferred, this);
  return handled;
}

void TFolderField::Deferred(void* self) { static_cast<TFolderField*>(self)->OnFocus(); }

}  // namespace pakton
