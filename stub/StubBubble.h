#pragma once
// The hint bubble: a small popup in the caption bar's colours with an arrow at the top that
// points at a control. It closes itself after five seconds.

#include <FL/Fl_Menu_Window.H>

#include <string>

#include "look/WindowLook.h"

namespace pakton {

class THintBubble : public Fl_Menu_Window {
public:
  THintBubble(uint32_t back, const TFontLook& font);
  ~THintBubble() override;

  // Opens with text so that the arrow's tip is at (x, y) on the screen.
  void ShowBelow(const std::string& text, int x, int y);
  // Opens with its top-left corner at (x, y) on the screen, the arrow at the bottom.
  void ShowAt(const std::string& text, int x, int y);
  void Close();
  // Size the bubble would have for text, arrow included.
  void Measure(const std::string& text, int& w, int& h);

protected:
  void draw() override;

private:
  void Open(const std::string& text, int x, int y, bool arrowOnTop);
  static void CloseTimer(void* self);

  std::string FText;
  Fl_Font FFont;
  int FSize;
  bool FArrowOnTop = true;
};

}  // namespace pakton
