#pragma once
// The own character set of the generator as the generator and the rating use it: blanks and
// "-" cannot carry a password's strength (the key is made without "-", and blanks are
// trimmed at the ends), and a character typed twice is still one choice.

#include <string>
#include <string_view>

namespace pakton {

// Each character once, in the order typed, without blanks and "-".
std::string CleanCharacterSet(std::string_view typed);

// The typed set holds something, but nothing usable is left after cleaning.
bool OwnSetUnusable(std::string_view typed);

inline constexpr const char* kOwnSetUnusableMessage =
    "Der eigene Zeichensatz enthält keine verwendbaren Zeichen (Leerzeichen und \"-\" werden "
    "nicht verwendet). Bitte ergänzen Sie den Zeichensatz oder leeren Sie ihn, um die "
    "Zeichenklassen zu nutzen.";

}  // namespace pakton
