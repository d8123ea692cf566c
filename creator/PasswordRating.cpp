/*
 * Turns a password and the generator settings into figures and German captions ready for display.
 * RatePasswordField does the work, and RateListEntry reuses its result and overrides the gauge
 * colour. Nothing is kept between calls.
 */
#include "creator/PasswordRating.h"

#include <algorithm>

#include "creator/OwnCharacterSet.h"
#include "creator/PasswordEntry.h"
#include "passwords/PasswordStrength.h"
#include "platform/Unicode.h"

namespace pakton {

TGaugeColour GaugeColourForLevel(int level) {
  if (level <= 1) return TGaugeColour::gcRed;
  if (level <= 3) return TGaugeColour::gcLightYellow;
  if (level <= 5) return TGaugeColour::gcLightGreen;
  return TGaugeColour::gcGreen;
}

TPasswordFieldRating RatePasswordField(std::string_view text, const TGeneratorSettings& settings) {
  const std::string effective = EffectivePassword(text);
  // Empty when the generator is off or cleaning leaves no usable character; both cases fall back
  // to the general rating. Otherwise the alphabet size is counted in code points, so "ä" counts
  // once.
  const std::string ownSet = settings.Status ? CleanCharacterSet(settings.Personal) : std::string();
  const TPasswordRating strength =
      ownSet.empty() ? RatePasswordStrength(effective)
                     : RatePasswordWithAlphabet(effective, static_cast<int>(CodePointCount(ownSet)));
  TPasswordFieldRating rating;
  rating.Length = static_cast<int>(CodePointCount(effective));
  // With a minimum of 10, 8 characters leave 2 missing and 12 give -2, raised to 0, which selects
  // the fulfilled text below.
  rating.Missing = std::max(settings.PwdMinLength() - rating.Length, 0);
  rating.Bits = strength.Bits;
  rating.Level = strength.Level;
  // Only the gauge is capped: 128 bits fill it at 100 while the key length caption still says 128.
  rating.Gauge = std::clamp(strength.Bits, 0, 100);
  rating.Colour = GaugeColourForLevel(strength.Level);
  rating.RatingText = strength.Message;
  rating.KeyLengthText = std::string("Schlüssellänge ").append(std::to_string(strength.Bits)).append(" [Bit]");
  rating.LengthText = std::string("(").append(std::to_string(rating.Length)).append(" Zeichen)");
  rating.MinimumText = rating.Missing == 0
                           ? std::string("Längenvorgabe erfüllt!")
                           : std::string("noch ").append(std::to_string(rating.Missing)).append(" Zeichen");
  return rating;
}

TPasswordFieldRating RateListEntry(std::string_view entry, const TGeneratorSettings& settings) {
  TPasswordFieldRating rating = RatePasswordField(entry, settings);
  rating.Colour = TGaugeColour::gcLightGreen;
  return rating;
}

}  // namespace pakton
