#include "StubFlMeasurer.h"

// The Xft font FLTK draws with is one of its internals: exactly that font must have a glyph.
#define FL_INTERNALS
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xft/Xft.h>

#include <cmath>

#include "StubFlLook.h"

namespace pakton {

namespace {

// The family FLTK's default face stands for.
constexpr const char* kDefaultFamily = "sans";

}  // namespace

void TFlTextMeasurer::Select(const TFontSpec& font) {
  fl_open_display();
  fl_font(FaceFont(font.Family, font.Bold, font.Italic), font.Size);
}

int TFlTextMeasurer::Width(const TFontSpec& font, std::string_view utf8) {
  Select(font);
  return static_cast<int>(std::lround(fl_width(utf8.data(), static_cast<int>(utf8.size()))));
}

TFontMetrics TFlTextMeasurer::Metrics(const TFontSpec& font) {
  Select(font);
  return {.Ascent = fl_height() - fl_descent(), .Descent = fl_descent()};
}

std::string TFlTextMeasurer::FamilyFor(const TFontSpec& font, char32_t c) {
  Select(font);
  if (XftCharExists(fl_display, static_cast<XftFont*>(fl_xftfont), c)) return font.Family;
  std::string other = FFallback.FamilyWith(font.Family.empty() ? kDefaultFamily : font.Family,
                                           font.Bold, font.Italic, c);
  return other.empty() ? font.Family : other;
}

}  // namespace pakton
