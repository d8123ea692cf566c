#pragma once
// A window's pixels as the X server holds them, read as any other program could; for windows
// of other processes (the stub, a program under Wine).

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

#include "Screenshot.h"

namespace pakton::test {

// id: the window's number as xdotool prints it.
inline TScreenshot CaptureXWindow(const std::string& id) {
  Display* display = XOpenDisplay(nullptr);
  const Window window = std::stoul(id);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  TScreenshot shot{attributes.width, attributes.height, {}};
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(shot.Width),
                            static_cast<unsigned>(shot.Height), AllPlanes, ZPixmap);
  for (int y = 0; image && y < shot.Height; ++y)
    for (int x = 0; x < shot.Width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      shot.Rgb.insert(shot.Rgb.end(), {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                                       static_cast<uint8_t>(pixel)});
    }
  if (image) XDestroyImage(image);
  XCloseDisplay(display);
  return shot;
}

}  // namespace pakton::test
