#pragma once
// The window look's colours and fonts as FLTK's.

#include <FL/Enumerations.H>

#include <cstdint>
#include <string>

#include "look/WindowLook.h"

class Fl_Widget;

namespace pakton {

// 0x00BBGGRR to the toolkit's colour.
Fl_Color ToFlColor(uint32_t color);
// A face in a style as the toolkit's font, registered with Xft on first use; an empty face
// is the toolkit's default.
Fl_Font FaceFont(const std::string& face, bool bold, bool italic);
// A theme font as the toolkit's font.
Fl_Font FontOf(const TFontLook& font);
// The label of widget in font: face, size (unless the default) and colour.
void StyleLabel(Fl_Widget* widget, const TFontLook& font);

}  // namespace pakton
