// The stub window's hints: the focus frame of the controls that carry one, the bubble that
// shows a hint when the mouse rests on a control, and the mouse taking the focus along.

#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Tooltip.H>
#include <FL/fl_draw.H>

#include "StubBubble.h"
#include "StubCaptionBar.h"
#include "StubClickBox.h"
#include "StubWindow.h"
#include "u_class_colorbutton.h"

namespace pakton {

// The focused control among those with hints gets a frame in 0x8080FF at opacity 230.
void TStubWindow::draw() {
  Fl_Double_Window::draw();
  FHighlighted = nullptr;
  for (Fl_Widget* widget : HintControls()) {
    if (widget != Fl::focus() || !widget->visible()) continue;
    FHighlighted = widget;
    fl_color(fl_color_average(fl_rgb_color(0xFF, 0x80, 0x80), widget->color(), 230.0f / 255.0f));
    fl_rect(widget->x() - 2, widget->y() - 2, widget->w() + 4, widget->h() + 4);
    fl_rect(widget->x() - 1, widget->y() - 1, widget->w() + 2, widget->h() + 2);
  }
}

// The controls that carry hints.
std::vector<Fl_Widget*> TStubWindow::HintControls() const {
  return {FWaveButton, FHelpLink, FImport, FOK, FPathButton, FPasswordButton, FPassword, FPath, FCancel};
}

// A control with a hint under the mouse, or the caption bar, whose leaving closes the bubble.
Fl_Widget* TStubWindow::HintControlAt(int x, int y) const {
  std::vector<Fl_Widget*> candidates = HintControls();
  candidates.push_back(FCaptionBar);
  for (Fl_Widget* widget : candidates) {
    if (widget->visible() && x >= widget->x() && x < widget->x() + widget->w() &&
        y >= widget->y() && y < widget->y() + widget->h())
      return widget;
  }
  return nullptr;
}

void TStubWindow::OnHover(Fl_Widget* widget) {
  if (widget == FHovered) return;
  if (FHovered) FBubble->Close();
  FHovered = widget;
  Fl::remove_timeout(HintTick, this);
  if (!widget) return;
  if (widget == FPath) {
    FPathButton->take_focus();
    ShowHint(widget);
    return;
  }
  if (widget == FImport || widget == FOK || widget == FPathButton || widget == FPasswordButton ||
      widget == FPassword)
    widget->take_focus();
  if (widget == FWaveButton) {
    ShowHint(widget);
    return;
  }
  // The others show their hint when the mouse rests, as the platform's hints do.
  Fl::add_timeout(Fl_Tooltip::delay() > 0 ? Fl_Tooltip::delay() : 0.5, HintTick, this);
}

void TStubWindow::HintTick(void* self) {
  auto* window = static_cast<TStubWindow*>(self);
  if (window->FHovered) window->ShowHint(window->FHovered);
}

void TStubWindow::ShowHint(Fl_Widget* widget) {
  const std::string hint = widget->tooltip() ? widget->tooltip() : "";
  if (!AutoHints() || hint.empty()) return;
  if (widget == FPath) {
    ShowHintBelow(widget, hint + "\n" + FPath->value());
  } else if (widget == FWaveButton) {
    // Centred over the button, the arrow pointing down at it.
    int bw, bh;
    FBubble->Measure(hint, bw, bh);
    FBubble->ShowAt(hint, x() + widget->x() - (bw + widget->w()) / 2,
                    y() + widget->y() - (bh + widget->h()) / 2);
  } else {
    ShowHintBelow(widget, hint);
  }
}

void TStubWindow::ShowHintBelow(Fl_Widget* anchor, const std::string& text) {
  FBubble->ShowBelow(text, x() + anchor->x() + anchor->w() / 2, y() + anchor->y() + anchor->h());
}

void TStubWindow::ShowHintBubble(THintAnchor anchor) {
  Fl_Widget* widget = anchor == THintAnchor::haPassword ? static_cast<Fl_Widget*>(FPassword)
                                                         : static_cast<Fl_Widget*>(FOK);
  if (shown() && widget->visible()) ShowHint(widget);
}

}  // namespace pakton
