#pragma once
// The info box and the confidential message: styled text laid out for the view's width.
// Only the lines in sight are drawn, at coordinates relative to the view, so a text of any
// length scrolls and reads (X11 drawing coordinates are 16-bit). A click on a link hands
// its address on.

#include <FL/Fl_Group.H>

#include <functional>
#include <optional>
#include <string>

#include "StubFlMeasurer.h"
#include "StubTextLayout.h"
#include "documents/RichText.h"

class Fl_Scrollbar;

namespace pakton {

class TRichTextView : public Fl_Group {
public:
  TRichTextView(int x, int y, int w, int h);

  double PixelsPerPoint = 96.0 / 72;
  std::function<void(const std::string&)> OnLink;

  void SetText(TRichText text);
  // The pixel row of the text at the view's top, kept within the text.
  void ScrollTo(int top);
  int ScrollTop() const { return FTop; }
  const TTextLayout& Layout() const { return FLayout; }
  // Where the text's left edge and top are drawn in the window while scrolled to the top.
  int TextLeft() const;
  int TextTop() const;

  void resize(int x, int y, int w, int h) override;
  int handle(int event) override;

protected:
  void draw() override;

private:
  void Relayout();
  int TextHeight() const;  // pixels in sight
  int MaxTop() const;
  std::optional<std::string> LinkAtMouse() const;
  void ShowLinkCursor(bool overLink);
  bool HandleKey();
  void DrawLine(const TLineBox& line, int top) const;
  void DrawPiece(const TTextPiece& piece, int top) const;

  TFlTextMeasurer FMeasurer;
  TRichText FText;
  TTextLayout FLayout;
  Fl_Scrollbar* FScrollbar;
  int FTop = 0;
  std::optional<std::string> FPressedLink;
  bool FOverLink = false;
};

}  // namespace pakton
