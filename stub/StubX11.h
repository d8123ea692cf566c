#pragma once
// The window's X11 glue: the display, its resolution and the window-manager properties
// FLTK does not set itself.

class Fl_Window;

namespace pakton {

// True when an X display (also XWayland) can be opened; the window is never tried otherwise.
bool CanOpenDisplay();

// The screen's resolution in dots per inch; opens the display.
double ScreenDpi();

// Asks the window manager to keep the shown window above other windows.
void KeepAboveOthers(Fl_Window& window);

// _NET_WM_WINDOW_OPACITY of a shown window: 0 transparent, 255 and above opaque (the
// property removed). Honoured where a compositor runs.
void SetWindowOpacity(Fl_Window& window, int alpha);

}  // namespace pakton
