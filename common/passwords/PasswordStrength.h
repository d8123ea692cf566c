#pragma once
// The strength figure the creators show for every password: bits of a brute-force search
// over the character classes the password uses, a level 0..9 and a German explanation.

#include <string>
#include <string_view>

namespace pakton {

struct TPasswordRating {
  int Bits = 0;
  int Level = 0;
  std::string Message;
};

// Classes by first match: lower case 26, upper case 26, digit 10, special 43, other 151.
TPasswordRating RatePasswordStrength(std::string_view text);

// For passwords drawn from a known alphabet (a custom character set).
TPasswordRating RatePasswordWithAlphabet(std::string_view text, int alphabetSize);

}  // namespace pakton
