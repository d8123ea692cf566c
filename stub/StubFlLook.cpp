/*
 * Turns the window look's colours and font descriptions into FLTK colours and font numbers.
 * StyleLabel goes through FontOf to FaceFont, which gives each distinct styled face its own number
 * from a table that lasts as long as the program and only grows, so asking again for the same face
 * returns the same number.
 */
#include "StubFlLook.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>

#include <cstring>
#include <string>

namespace pakton {

namespace {

constexpr int kMaxFaces = FL_FREE_FONT + 1000;

}  // namespace

// Red sits in the low byte: 0x0000FF becomes rgb(255, 0, 0).
Fl_Color ToFlColor(uint32_t color) {
  return fl_rgb_color(static_cast<uchar>(color), static_cast<uchar>(color >> 8),
                      static_cast<uchar>(color >> 16));
}

Fl_Font FaceFont(const std::string& face, bool bold, bool italic) {
  static int next = FL_FREE_FONT;
  const Fl_Font standard = bold ? (italic ? FL_HELVETICA_BOLD_ITALIC : FL_HELVETICA_BOLD)
                                : (italic ? FL_HELVETICA_ITALIC : FL_HELVETICA);
  if (face.empty()) return standard;
  // Xft names carry the style in their first character.
  const char style = bold ? (italic ? 'P' : 'B') : (italic ? 'I' : ' ');
  // Bold Arial is registered as "BArial", so each style of a face takes its own slot.
  const std::string name = style + face;
  for (int i = FL_FREE_FONT; i < next; ++i)
    if (name == Fl::get_font(i)) return i;
  if (next >= kMaxFaces) return standard;  // a document naming endless faces
  Fl::set_font(next, strdup(name.c_str()));  // FLTK keeps the pointer for the program's life
  return next++;
}

Fl_Font FontOf(const TFontLook& font) { return FaceFont(font.Face, font.Bold, font.Italic); }

void StyleLabel(Fl_Widget* widget, const TFontLook& font) {
  widget->labelfont(FontOf(font));
  if (font.Size > 0) widget->labelsize(font.Size);
  widget->labelcolor(ToFlColor(font.Color));
}

}  // namespace pakton
