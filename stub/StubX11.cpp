/*
 * Speaks to X directly for a display probe, the resolution and two window-manager properties. The
 * property functions use FLTK's connection and the window's X id, so the display must be open and
 * the window shown first.
 */
#include "StubX11.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdlib>

#include "look/WindowLook.h"

namespace pakton {

bool CanOpenDisplay() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  Display* probe = XOpenDisplay(nullptr);
  if (!probe) return false;
  XCloseDisplay(probe);
  return true;
}

double ScreenDpi() {
  fl_open_display();
  float h = 0, v = 0;
  Fl::screen_dpi(h, v);
  return h > 0 ? h : kDesignDpi;
}

void KeepAboveOthers(Fl_Window& window) {
  Display* display = fl_display;
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom above = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = fl_xid(&window);
  event.xclient.message_type = state;
  event.xclient.format = 32;
  event.xclient.data.l[0] = 1;  // add
  event.xclient.data.l[1] = static_cast<long>(above);
  // A mapped window's state is changed by asking the window manager through the root window, not
  // by writing the property.
  XSendEvent(display, RootWindow(display, fl_screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void SetWindowOpacity(Fl_Window& window, int alpha) {
  if (!window.shown()) return;
  const Atom opacity = XInternAtom(fl_display, "_NET_WM_WINDOW_OPACITY", False);
  if (alpha >= 255) {
    XDeleteProperty(fl_display, fl_xid(&window), opacity);
    return;
  }
  // 0xFFFFFFFF / 255 is 0x01010101, so with a 64-bit long 128 becomes 0x80808080. Xlib reads
  // format 32 data as longs, hence the type.
  const unsigned long value = static_cast<unsigned long>(alpha) * 0xFFFFFFFFul / 255;
  XChangeProperty(fl_display, fl_xid(&window), opacity, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&value), 1);
}

}  // namespace pakton
