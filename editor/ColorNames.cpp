/*
 * Translates between 32-bit colour values and their text form in both directions. One table of
 * names serves both: ColorToString looks up the value and StringToColor the name, and each falls
 * back to numbers when the table has no match. ColorToStringKeeping combines the two, so that
 * saving an unchanged colour does not rewrite the user's spelling.
 */
#include "editor/ColorNames.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <utility>

#include "platform/Text.h"

namespace pakton {

namespace {

// The toolkit's colour names with their values; plain colours are 0x00BBGGRR, system
// colours carry 0xFF in the highest byte.
constexpr std::array<std::pair<std::string_view, TColor>, 52> kNamedColors{{
    {"clBlack", 0x000000},        {"clMaroon", 0x000080},
    {"clGreen", 0x008000},        {"clOlive", 0x008080},
    {"clNavy", 0x800000},         {"clPurple", 0x800080},
    {"clTeal", 0x808000},         {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},       {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},         {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},         {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},         {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},   {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},        {"clMedGray", 0xA4A0A0},
    {"clNone", 0x1FFFFFFF},       {"clDefault", 0x20000000},
    {"clScrollBar", SystemColor(0)},
    {"clBackground", SystemColor(1)},
    {"clActiveCaption", SystemColor(2)},
    {"clInactiveCaption", SystemColor(3)},
    {"clMenu", SystemColor(4)},
    {"clWindow", SystemColor(5)},
    {"clWindowFrame", SystemColor(6)},
    {"clMenuText", SystemColor(7)},
    {"clWindowText", SystemColor(8)},
    {"clCaptionText", SystemColor(9)},
    {"clActiveBorder", SystemColor(10)},
    {"clInactiveBorder", SystemColor(11)},
    {"clAppWorkSpace", SystemColor(12)},
    {"clHighlight", SystemColor(13)},
    {"clHighlightText", SystemColor(14)},
    {"clBtnFace", SystemColor(15)},
    {"clBtnShadow", SystemColor(16)},
    {"clGrayText", SystemColor(17)},
    {"clBtnText", SystemColor(18)},
    {"clInactiveCaptionText", SystemColor(19)},
    {"clBtnHighlight", SystemColor(20)},
    {"cl3DDkShadow", SystemColor(21)},
    {"cl3DLight", SystemColor(22)},
    {"clInfoText", SystemColor(23)},
    {"clInfoBk", SystemColor(24)},
    {"clHotLight", SystemColor(26)},
    {"clGradientActiveCaption", SystemColor(27)},
    {"clGradientInactiveCaption", SystemColor(28)},
    {"clMenuHighlight", SystemColor(29)},
    {"clMenuBar", SystemColor(30)},
}};

// Accepts digits only: from_chars takes no blanks, prefix or, for an unsigned value, sign.
// Overflow past 32 bits is an error, and the end check rejects trailing characters as in "12x".
std::optional<TColor> ParseNumber(std::string_view digits, int base) {
  if (digits.empty()) return std::nullopt;
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string ColorToString(TColor color) {
  for (const auto& [name, value] : kNamedColors)
    if (value == color) return std::string(name);
  // Room for "$", eight digits and the terminator; 0x123456 becomes "$00123456".
  char text[16];
  std::snprintf(text, sizeof text, "$%08X", color);
  return text;
}

std::optional<TColor> StringToColor(std::string_view text) {
  text = Trim(text);
  for (const auto& [name, value] : kNamedColors)
    if (SameTextAscii(text, name)) return value;
  if (text.starts_with('$')) return ParseNumber(text.substr(1), 16);
  if (StartsWithAscii(text, "0x")) return ParseNumber(text.substr(2), 16);
  // A negative decimal is the same 32 bits, as the settings of the other platform store them.
  if (text.starts_with('-')) {
    const auto magnitude = ParseNumber(text.substr(1), 10);
    // The limit is the magnitude of the lowest signed 32-bit number; anything larger has no such
    // bit pattern.
    if (!magnitude || *magnitude > 0x80000000u) return std::nullopt;
    // Unsigned subtraction wraps to the two's complement: -16777201 becomes 0xFF00000F.
    return static_cast<TColor>(0u - *magnitude);
  }
  return ParseNumber(text, 10);
}

std::string ColorToStringKeeping(TColor color, std::string_view text) {
  // Unreadable text gives nullopt, which equals no colour. For the value 255, "$FF" is kept as it
  // is, whereas ColorToString would return "clRed".
  if (StringToColor(text) == color) return std::string(Trim(text));
  return ColorToString(color);
}

}  // namespace pakton
