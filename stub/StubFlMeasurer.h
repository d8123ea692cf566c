#pragma once
// The text layout's measuring done with FLTK's Xft fonts, the fonts the view draws with.

#include "StubFontFallback.h"
#include "StubTextLayout.h"

namespace pakton {

class TFlTextMeasurer final : public TTextMeasurer {
public:
  int Width(const TFontSpec& font, std::string_view utf8) override;
  TFontMetrics Metrics(const TFontSpec& font) override;
  std::string FamilyFor(const TFontSpec& font, char32_t c) override;

  // Makes font the one FLTK draws with.
  static void Select(const TFontSpec& font);

private:
  TFontFallback FFallback;
};

}  // namespace pakton
