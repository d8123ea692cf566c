#pragma once
// What the password page shows about one password: its strength, the gauge and the
// minimum-length line. Computed from the effective password, as the key is.

#include <string>
#include <string_view>

#include "creator/CreatorSettings.h"

namespace pakton {

enum class TGaugeColour { gcRed, gcLightYellow, gcLightGreen, gcGreen };

struct TPasswordFieldRating {
  int Length = 0;   // characters of the effective password
  int Missing = 0;  // up to the minimum length, the caption of the field's button
  int Bits = 0;
  int Level = 0;
  int Gauge = 0;  // 0..100
  TGaugeColour Colour = TGaugeColour::gcRed;
  std::string RatingText;     // the strength's explanation
  std::string KeyLengthText;  // "Schlüssellänge 38 [Bit]"
  std::string LengthText;     // "(8 Zeichen)"
  std::string MinimumText;    // "Längenvorgabe erfüllt!" or "noch 2 Zeichen"
};

TGaugeColour GaugeColourForLevel(int level);

// A password typed into (or generated for) the fields. While the generator is on and the own
// character set holds usable characters, the strength is that of a draw from that set.
TPasswordFieldRating RatePasswordField(std::string_view text, const TGeneratorSettings& settings);

// An entry chosen in the list: the same figures, the gauge always light green.
TPasswordFieldRating RateListEntry(std::string_view entry, const TGeneratorSettings& settings);

}  // namespace pakton
