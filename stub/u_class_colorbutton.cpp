/*
 * Paints a flat FLTK button with its own colours and frames. The setters and the enter and leave
 * events only change state and ask for a redraw; draw then works from the outside inwards, from
 * frame to fill to label.
 */
#include "u_class_colorbutton.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "StubFlLook.h"

namespace pakton {

namespace {

constexpr uint32_t kButtonFace = 0xF0F0F0;
constexpr uint32_t kButtonText = 0x000000;
constexpr uint32_t kButtonShadow = 0xA0A0A0;
constexpr uint32_t kWindowFrame = 0x646464;

}  // namespace

TColorButton::TColorButton(int x, int y, int w, int h, const char* label)
    : Fl_Button(x, y, w, h, label),
      FBackColor(kButtonFace),
      FForeColor(kButtonText),
      FHoverColor(kButtonFace) {
  box(FL_FLAT_BOX);
  clear_visible_focus();
}

void TColorButton::SetBackColor(uint32_t color) {
  if (color != FBackColor) FBackColor = color, redraw();
}
void TColorButton::SetForeColor(uint32_t color) {
  if (color != FForeColor) FForeColor = color, redraw();
}
void TColorButton::SetHoverColor(uint32_t color) {
  if (color != FHoverColor) FHoverColor = color, redraw();
}
void TColorButton::SetIsDefault(bool isDefault) {
  if (isDefault != FIsDefault) FIsDefault = isDefault, redraw();
}

int TColorButton::handle(int event) {
  switch (event) {
    case FL_ENTER:
    case FL_LEAVE:
      // The hover colour shows from enter until leave.
      FShowBackColor = event == FL_LEAVE;
      redraw();
      Fl_Button::handle(event);
      // FLTK sends the leave event only to a widget that accepted the enter, so the base class's
      // answer is not passed on.
      return 1;
    case FL_ACTIVATE:
    case FL_DEACTIVATE:
      redraw();
      break;
    default:
      break;
  }
  return Fl_Button::handle(event);
}

void TColorButton::draw() {
  int rx = x(), ry = y(), rw = w(), rh = h();
  // Moves all four sides in: 80 by 24 at 0,0 becomes 78 by 22 at 1,1.
  const auto shrink = [&](int by) { rx += by, ry += by, rw -= 2 * by, rh -= 2 * by; };
  const bool pressed = value() != 0;
  const bool focused = Fl::focus() == this;
  if (FIsDefault || focused) {
    fl_color(ToFlColor(kWindowFrame));
    fl_rect(rx, ry, rw, rh);
    shrink(1);
  }
  int shift = 0;
  if (pressed) {
    fl_rectf(rx, ry, rw, rh, ToFlColor(kButtonFace));
    fl_color(ToFlColor(kButtonShadow));
    fl_rect(rx, ry, rw, rh);
    shrink(1);
    // Moves the label one pixel right and down while pressed.
    shift = 1;
  } else {
    fl_draw_box(FL_THIN_UP_FRAME, rx, ry, rw, rh, FL_BACKGROUND_COLOR);
    shrink(1);
  }
  fl_rectf(rx, ry, rw, rh, ToFlColor(FShowBackColor ? FBackColor : FHoverColor));
  if (label()) {
    fl_font(labelfont(), labelsize());
    const Fl_Align align = FL_ALIGN_CENTER | FL_ALIGN_WRAP | FL_ALIGN_INSIDE;
    // The white copy must be drawn first; the grey one, a pixel up and left, covers it except for
    // an engraved edge.
    if (!active_r()) {
      fl_color(FL_WHITE);
      fl_draw(label(), rx + 2, ry + 2, rw - 2, rh - 2, align);
      fl_color(ToFlColor(kButtonShadow));
      fl_draw(label(), rx + 1, ry + 1, rw - 2, rh - 2, align);
    } else {
      fl_color(ToFlColor(FForeColor));
      fl_draw(label(), rx + 1 + shift, ry + 1 + shift, rw - 2, rh - 2, align);
    }
  }
  if (FIsDefault && focused) {
    fl_color(ToFlColor(kButtonText));
    fl_line_style(FL_DOT);
    fl_rect(x() + 1, y() + 1, w() - 2, h() - 2);
    // The line style is shared by all FLTK drawing, so later widgets would get dotted lines
    // without this reset.
    fl_line_style(0);
  }
}

}  // namespace pakton
