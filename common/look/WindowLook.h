#pragma once
// The toolkit-free rules behind the stub window's look: colours, scaling, control words,
// labels and the addresses behind the logo and the help button.

#include <cstdint>
#include <string>

namespace pakton {

// The resolution that theme coordinates are given in.
inline constexpr double kDesignDpi = 96;

// The window at the design resolution: its client area and the caption bar at its top.
struct TDesignWindow {
  int Width, Height, CaptionHeight;
};
inline constexpr TDesignWindow kDesignWindow{.Width = 662, .Height = 423, .CaptionHeight = 22};

// A theme coordinate at the screen's resolution: value * dpi / 96, rounded half to even.
int ScaleCoordinate(int value, double dpi);

// The control words of message 50, found by substring tests on the upper-cased text.
struct TControlWords {
  bool NoDot = false;
  bool NoAutoHelp = false;
  bool ToDesk = false;
  bool Explore = false;
  static TControlWords Parse(const std::string& text);
  bool operator==(const TControlWords&) const = default;
};

// The bullet marquee shows progress unless "NODOT" is set or the area is taller than wide;
// then the progress bar does, vertically when taller than wide.
bool UsesMarquee(const TControlWords& words, int progressWidth, int progressHeight);

// A label whose caption is blank after trimming is hidden.
bool IsBlankText(const std::string& text);

// Messages 48 and 49: a text beginning with "no" in any case stands for no address.
std::string AddressOrEmpty(const std::string& text);

// The stub window's look, already scaled to the screen: what ApplyLayout makes of a layout
// and what a front end draws. Colours are 0x00BBGGRR.
struct TRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TRect&) const = default;
};

struct TFontLook {
  uint32_t Color = 0;
  std::string Face;  // empty: the toolkit's default face
  int Size = 0;      // pixels; 0: the toolkit's default
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  bool operator==(const TFontLook&) const = default;
};

struct TLabelLook {
  std::string Caption;
  TFontLook Font;
  TRect Bounds;
  bool Visible = true;
  bool operator==(const TLabelLook&) const = default;
};

struct TEditLook {
  uint32_t Color = 0xFFFFFF;
  TFontLook Font;
  TRect Bounds;
  bool operator==(const TEditLook&) const = default;
};

struct TButtonLook {
  std::string Caption;
  uint32_t BackColor = 0xF0F0F0;
  uint32_t HoverColor = 0xF0F0F0;
  TFontLook Font;
  TRect Bounds;
  bool operator==(const TButtonLook&) const = default;
};

struct TWindowLook {
  int Width = kDesignWindow.Width, Height = kDesignWindow.Height;
  int CaptionHeight = kDesignWindow.CaptionHeight;
  uint32_t CaptionBack = 0xFFFFFF;
  TFontLook CaptionFont;
  TButtonLook Help;
  TLabelLook PasswordLabel, PathLabel, StatusLine, HelpLink;
  std::string HelpLinkAddress;
  TEditLook Password, Path;
  uint32_t GradientStart = 0, GradientEnd = 0;
  uint32_t InfoBack = 0xFFFFFF;
  TRect Info, Logo, Wave, Progress;
  uint32_t ProgressColor = 0;
  bool MarqueeMode = false;
  bool VerticalProgress = false;
  TButtonLook PathButton, PasswordButton, OK, Import, Cancel;
  TControlWords Words;

  // A length of the design size grown with the window: times Width / 662, rounded half up.
  int FollowWidth(int design) const;
  bool operator==(const TWindowLook&) const = default;
};

// The window showing a decrypted message: the info box fills it, cancel and OK sit below.
// Rectangles are below the caption bar, like the others.
struct TMessageViewLook {
  TRect Info, Cancel, OK;
};
inline constexpr TMessageViewLook kDesignMessageView{
    .Info = {16, 8, 633, 321}, .Cancel = {16, 336, 305, 49}, .OK = {344, 336, 305, 49}};

// The message view grown with the window (TWindowLook::FollowWidth).
TMessageViewLook MessageViewLook(const TWindowLook& look);

}  // namespace pakton
