#pragma once
// TColorButton: a push button drawn by the program in its own back, hover and text colours.

#include <FL/Fl_Button.H>

#include <cstdint>

namespace pakton {

class TColorButton : public Fl_Button {
public:
  TColorButton(int x, int y, int w, int h, const char* label = nullptr);

  void SetBackColor(uint32_t color);
  void SetForeColor(uint32_t color);
  void SetHoverColor(uint32_t color);
  void SetIsDefault(bool isDefault);
  bool ShowsBackColor() const { return FShowBackColor; }

  int handle(int event) override;

protected:
  void draw() override;

private:
  uint32_t FBackColor;
  uint32_t FForeColor;
  uint32_t FHoverColor;
  bool FShowBackColor = true;
  bool FIsDefault = false;
};

}  // namespace pakton
