#include "StubFlLook.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>

#include <cstring>
#include <string>

namespace pakton {

Fl_Color ToFlColor(uint32_t color) {
  return fl_rgb_color(static_cast<uchar>(color), static_cast<uchar>(color >> 8),
                      static_cast<uchar>(color >> 16));
}

Fl_Font FontOf(const TFontLook& font) {
  static int next = FL_FREE_FONT;
  if (font.Face.empty()) {
    return font.Bold ? (font.Italic ? FL_HELVETICA_BOLD_ITALIC : FL_HELVETICA_BOLD)
                     : (font.Italic ? FL_HELVETICA_ITALIC : FL_HELVETICA);
  }
  // Xft names carry the style in their first character.
  const char style = font.Bold ? (font.Italic ? 'P' : 'B') : (font.Italic ? 'I' : ' ');
  const std::string name = style + font.Face;
  for (int i = FL_FREE_FONT; i < next; ++i)
    if (name == Fl::get_font(i)) return i;
  Fl::set_font(next, strdup(name.c_str()));  // FLTK keeps the pointer for the program's life
  return next++;
}

void StyleLabel(Fl_Widget* widget, const TFontLook& font) {
  widget->labelfont(FontOf(font));
  if (font.Size > 0) widget->labelsize(font.Size);
  widget->labelcolor(ToFlColor(font.Color));
}

}  // namespace pakton
