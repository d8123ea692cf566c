#pragma once
// The window look's colours and fonts as FLTK's.

#include <FL/Enumerations.H>

#include <cstdint>

#include "look/WindowLook.h"

class Fl_Widget;

namespace pakton {

// 0x00BBGGRR to the toolkit's colour.
Fl_Color ToFlColor(uint32_t color);
// A theme font as the toolkit's font; a face is registered with Xft on first use.
Fl_Font FontOf(const TFontLook& font);
// The label of widget in font: face, size (unless the default) and colour.
void StyleLabel(Fl_Widget* widget, const TFontLook& font);

}  // namespace pakton
