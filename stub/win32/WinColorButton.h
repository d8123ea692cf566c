#pragma once
// TColorButton for Win32: an owner-drawn push button with the theme's back, hover and text
// colours, painted the way the themed stub window's buttons look everywhere.

#include <windows.h>

#include <cstdint>

namespace pakton {

struct TWinColorButton {
  HWND Handle = nullptr;
  uint32_t BackColor = 0xF0F0F0;
  uint32_t HoverColor = 0xF0F0F0;
  uint32_t ForeColor = 0;
  bool Hovered = false;  // the mouse is over it: the hover colour shows
  bool IsDefault = false;

  // Paints the button for an owner-draw request.
  void Paint(const DRAWITEMSTRUCT& item) const;
};

}  // namespace pakton
