/*
 * Shows a short text in a borderless popup that closes itself. ShowBelow and ShowAt both go
 * through Open, which sizes the window with Measure, shows it and restarts the timer. Measure and
 * draw share the padding and arrow constants, so a change to one layout must be matched in the
 * other.
 */
#include "StubBubble.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "StubFlLook.h"

namespace pakton {

namespace {

constexpr double kCloseAfter = 5.0;  // seconds
constexpr int kArrow = 8;            // height of the arrow
constexpr int kPadding = 6;

}  // namespace

// A font size of zero or less falls back to FLTK's normal size. The final end() closes the group
// that the window's constructor opened, so widgets created later do not become its children.
THintBubble::THintBubble(uint32_t back, const TFontLook& font)
    : Fl_Menu_Window(1, 1), FFont(FontOf(font)), FSize(font.Size > 0 ? font.Size : FL_NORMAL_SIZE) {
  color(ToFlColor(back));
  labelcolor(ToFlColor(font.Color));
  set_tooltip_window();  // no focus, no task-bar entry
  clear_border();
  end();
}

// The pending timer holds a bare pointer to this object and must not outlive it.
THintBubble::~THintBubble() { Fl::remove_timeout(CloseTimer, this); }

void THintBubble::Measure(const std::string& text, int& w, int& h) {
  fl_font(FFont, FSize);
  // A width of zero makes fl_measure report the natural size without wrapping.
  w = 0, h = 0;
  fl_measure(text.c_str(), w, h, 0);
  w += 2 * kPadding;
  h += 2 * kPadding + kArrow;
}

void THintBubble::ShowBelow(const std::string& text, int x, int y) {
  int w, h;
  Measure(text, w, h);
  // The arrow is drawn at half the width, so moving left by that much puts its tip at x.
  Open(text, x - w / 2, y, true);
}

void THintBubble::ShowAt(const std::string& text, int x, int y) { Open(text, x, y, false); }

void THintBubble::Open(const std::string& text, int x, int y, bool arrowOnTop) {
  if (text.empty()) return;
  FText = text;
  FArrowOnTop = arrowOnTop;
  int w, h;
  Measure(text, w, h);
  resize(x, y, w, h);
  show();
  redraw();
  // Drops the timer of an earlier showing, which would otherwise close the new text too soon.
  Fl::remove_timeout(CloseTimer, this);
  Fl::add_timeout(kCloseAfter, CloseTimer, this);
}

void THintBubble::Close() {
  Fl::remove_timeout(CloseTimer, this);
  hide();
}

void THintBubble::CloseTimer(void* self) { static_cast<THintBubble*>(self)->Close(); }

void THintBubble::draw() {
  // The window's own background shows around the body; the arrow joins body and anchor.
  fl_rectf(0, 0, w(), h(), FL_BACKGROUND_COLOR);
  const int top = FArrowOnTop ? kArrow : 0;
  // The height without the arrow; for text 20 high the window is 40 and the body 32.
  const int body = h() - kArrow;
  fl_rectf(0, top, w(), body, color());
  fl_color(color());
  const int mid = w() / 2;
  if (FArrowOnTop) fl_polygon(mid - kArrow, kArrow, mid + kArrow, kArrow, mid, 0);
  else fl_polygon(mid - kArrow, body, mid + kArrow, body, mid, h());
  fl_color(fl_darker(color()));
  fl_rect(0, top, w(), body);
  fl_color(labelcolor());
  fl_font(FFont, FSize);
  fl_draw(FText.c_str(), kPadding, top + kPadding, w() - 2 * kPadding, body - 2 * kPadding,
          FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_WRAP);
}

}  // namespace pakton
