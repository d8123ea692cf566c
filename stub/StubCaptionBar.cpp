/*
 * Moves the window with the pointer and tells a drag from a click by whether a drag event came in
 * between.
 */
#include "StubCaptionBar.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "platform/Shell.h"

namespace pakton {

int TCaptionBar::handle(int event) {
  switch (event) {
    case FL_PUSH:
      // Screen coordinates are needed because widget coordinates shift as the window itself moves.
      FStartX = Fl::event_x_root() - window()->x();
      FStartY = Fl::event_y_root() - window()->y();
      FMoved = false;
      return 1;
    case FL_DRAG:
      FMoved = true;
      window()->position(Fl::event_x_root() - FStartX, Fl::event_y_root() - FStartY);
      return 1;
    case FL_RELEASE:
      if (!FMoved && !Url.empty()) ShellOpen(Url);
      return 1;
    default:
      return Fl_Box::handle(event);
  }
}

}  // namespace pakton
