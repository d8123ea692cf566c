/*
 * Pins how passwords are rated: the bits are the number of characters times log2 of the alphabet
 * size, rounded up, and the level and German message grow with them. RatePasswordStrength works
 * out the alphabet from the kinds of characters in the text, while RatePasswordWithAlphabet is
 * told its size.
 */
#include <gtest/gtest.h>

#include "passwords/PasswordStrength.h"

namespace pakton {
namespace {

TEST(PasswordStrength, BitsAndLevelByCharacterClasses) {
  struct TCase {
    std::string Text;
    int Bits;
    int Level;
  };
  // The sizes of the classes that occur are added up, however often each occurs. "a b" has 26
  // lower-case letters plus 151 others, so 177, and 3 * 7.47 = 22.4 rounds up to 23.
  const TCase cases[] = {
      {"abcdefghijkl", 57, 2},      // ceil(12 * log2 26)
      {"12345678", 27, 1},          // ceil(8 * log2 10)
      {"aB3dE6gH9jK2mN5p", 96, 5},  // ceil(16 * log2 62)
      {"€", 6, 1},                  // special: log2 43 = 5.43
      {"$", 8, 1},                  // other: log2 151 = 7.24
      {"ä", 6, 1},                  // one character although two bytes, special
      {"é", 8, 1},                  // a letter outside a..z is other
      {"a b", 23, 1},               // blank is other: 3 * log2 177
      {std::string(60, 'a'), 283, 9},
  };
  for (const auto& c : cases) {
    const auto rating = RatePasswordStrength(c.Text);
    EXPECT_EQ(rating.Bits, c.Bits) << c.Text;
    EXPECT_EQ(rating.Level, c.Level) << c.Text;
  }
}

TEST(PasswordStrength, EmptyTextIsNoPassword) {
  // Level 0 is reserved for empty text, even when the alphabet is known; a non-empty password
  // worth 0 bits still gets level 1.
  for (const auto& rating : {RatePasswordStrength(""), RatePasswordWithAlphabet("", 32)}) {
    EXPECT_EQ(rating.Bits, 0);
    EXPECT_EQ(rating.Level, 0);
    EXPECT_EQ(rating.Message, "Sie haben kein Passwort angegeben");
  }
}

// Alphabet 16 gives exactly 4 bits a character, so each boundary is met exactly.
TEST(PasswordStrength, LevelBoundariesWithKnownAlphabet) {
  struct TCase {
    size_t Length;
    int Bits;
    int Level;
    std::string MessageStart;
  };
  // Lengths 9 and 63 lie one character below a boundary: 36 bits stay at level 1 and 252 at level
  // 8, while 40 and 256 reach the next level.
  const TCase cases[] = {
      {9, 36, 1, "Das Passwort bietet keinerlei Schutz"},
      {10, 40, 2, "Das Passwort bietet für extrem kurzlebige"},
      {16, 64, 3, "Das Passwort bietet Schutz für Informationen, die für einige Tage"},
      {20, 80, 4, "Das Passwort bietet für Informationen Schutz, die über Jahre"},
      {24, 96, 5, "Das Passwort bietet Schutz für Informationen, die für Jahrzehnte"},
      {32, 128, 6, "Das Passwort bietet Schutz um Daten über einen Zeitraum von ca. 40"},
      {40, 160, 7, "Das Passwort bietet Schutz um Daten über einen Zeitraum von ca. 50"},
      {49, 196, 8, "Das Passwort bietet guten Schutz."},
      {63, 252, 8, "Das Passwort bietet guten Schutz."},
      {64, 256, 9, "Das Passwort bietet maximalen Schutz"},
  };
  for (const auto& c : cases) {
    const auto rating = RatePasswordWithAlphabet(std::string(c.Length, 'x'), 16);
    EXPECT_EQ(rating.Bits, c.Bits) << c.Length;
    EXPECT_EQ(rating.Level, c.Level) << c.Length;
    EXPECT_TRUE(rating.Message.starts_with(c.MessageStart)) << rating.Message;
  }
}

TEST(PasswordStrength, KnownAlphabetCountsCharactersAndSurvivesTinyAlphabets) {
  // Four characters of 5 bits give 20; counting the 8 UTF-8 bytes would give 40.
  EXPECT_EQ(RatePasswordWithAlphabet("ääää", 32).Bits, 20);
  EXPECT_EQ(RatePasswordWithAlphabet("abcd", 1).Bits, 0);
  // The logarithm of 0 is not finite, so an alphabet of 0 must still end in an ordinary rating,
  // the lowest one for non-empty text.
  EXPECT_EQ(RatePasswordWithAlphabet("abcd", 0).Level, 1);
}

}  // namespace
}  // namespace pakton
