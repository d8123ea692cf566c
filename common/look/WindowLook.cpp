/*
 * Holds the arithmetic and text tests that turn theme values into a window look, without drawing
 * anything.
 */
#include "look/WindowLook.h"

#include <cmath>

#include "platform/Text.h"

namespace pakton {

int ScaleCoordinate(int value, double dpi) {
  // At 120 dpi, 2 gives 2.5 and becomes 2, while 6 gives 7.5 and becomes 8. nearbyint follows the
  // current rounding mode, which is half to even by default.
  return static_cast<int>(std::nearbyint(value * dpi / kDesignDpi));
}

TControlWords TControlWords::Parse(const std::string& text) {
  const std::string upper = AsciiUpper(text);
  const auto has = [&](const char* word) { return upper.find(word) != std::string::npos; };
  return {.NoDot = has("NODOT"),
          .NoAutoHelp = has("NOAUTOHELP"),
          .ToDesk = has("TODESK"),
          .Explore = has("EXPLORE")};
}

bool UsesMarquee(const TControlWords& words, int progressWidth, int progressHeight) {
  return !words.NoDot && progressHeight <= progressWidth;
}

bool IsBlankText(const std::string& text) { return Trim(text).empty(); }

std::string AddressOrEmpty(const std::string& text) {
  return StartsWithAscii(text, "no") ? std::string() : text;
}

int TWindowLook::FollowWidth(int design) const {
  // With Width 993, 305 becomes 457.5 + 0.5, cut to 458.
  return static_cast<int>(design * Width / static_cast<double>(kDesignWindow.Width) + 0.5);
}

TMessageViewLook MessageViewLook(const TWindowLook& look) {
  const auto grown = [&look](const TRect& r) {
    // Top and Height grow by the width's factor too, which keeps the view's proportions.
    return TRect{look.FollowWidth(r.Left), look.FollowWidth(r.Top), look.FollowWidth(r.Width),
                 look.FollowWidth(r.Height)};
  };
  return {.Info = grown(kDesignMessageView.Info),
          .Cancel = grown(kDesignMessageView.Cancel),
          .OK = grown(kDesignMessageView.OK)};
}

}  // namespace pakton
