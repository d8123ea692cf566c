#pragma once
// Colours as the settings file keeps them: the toolkit's colour names ("clRed",
// "clBtnFace"), "$00BBGGRR" hexadecimal or a decimal number.

#include <optional>
#include <string>
#include <string_view>

#include "documents/UlayoutEx.h"

namespace pakton {

// The name of a named colour, else "$" and eight upper-case hexadecimal digits.
std::string ColorToString(TColor color);

// A colour name (letter case ignored), "$" hexadecimal, "0x" hexadecimal or a decimal
// number that fits 32 bits; nullopt for anything else.
std::optional<TColor> StringToColor(std::string_view text);

// text itself when it still stands for color, so a setting keeps the form it was written
// in; otherwise ColorToString(color).
std::string ColorToStringKeeping(TColor color, std::string_view text);

}  // namespace pakton
