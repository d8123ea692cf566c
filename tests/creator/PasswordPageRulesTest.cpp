// The password page's rules without a window: validity, rating, list and count input and the
// generator's own character set.

#include <gtest/gtest.h>

#include <algorithm>

#include "TestSupport.h"
#include "creator/OwnCharacterSet.h"
#include "creator/PasswordEntry.h"
#include "creator/PasswordListInput.h"
#include "creator/PasswordProposal.h"
#include "creator/PasswordRating.h"
#include "platform/Unicode.h"

namespace pakton {
namespace {

// Changes only the minimum length and keeps the other defaults, so each test sets in its own body
// whatever else it depends on.
TGeneratorSettings Generator(int minLength = 8) {
  TGeneratorSettings settings;
  settings.SetPwdMinLength(minLength);
  return settings;
}

// Both fields are reduced before they are judged: dashes are dropped and outer blanks trimmed,
// while letter case and inner blanks stay. Length and equality are then taken from what is left,
// so "Abcd-efg" counts 7 and misses a minimum of 8, and "abcd-efgh" matches "abcdefgh".
TEST(PasswordEntryTest, ValidityJudgesTheEffectivePassword) {
  struct TCase {
    const char* Password;
    const char* Repeat;
    // With entries in the list, two empty fields are valid even under a minimum of 8.
    size_t ListEntries;
    // The rows with 0 show that a minimum of nothing still does not let an empty key through.
    int MinLength;
    bool Valid;
    const char* Why;
  };
  const TCase cases[] = {
      {"Abcd-efgh", "Abcd-efgh", 0, 8, true, "dashes do not count"},
      {"Abcd-efg", "Abcd-efg", 0, 8, false, "seven characters without the dash"},
      {"Abcdefgh", "abcdefgh", 0, 8, false, "letter case differs"},
      {"abcd-efgh", "abcdefgh", 0, 8, true, "differ by a dash only: the same key"},
      {" abcdefgh ", "abcdefgh", 0, 8, true, "differ by outer blanks only: the same key"},
      {"abcd efgh", "abcdefgh", 0, 8, false, "an inner blank is part of the key"},
      {"  abcdefg  ", "  abcdefg  ", 0, 8, false, "outer blanks do not count"},
      {"abc-abc", "abc-abc", 0, 6, true, "three letters, a dash and three letters reach 6"},
      {"abc-abc", "abc-abc", 0, 7, false, "but not 7"},
      {"äöüßäöüß", "äöüßäöüß", 0, 8, true, "characters, not bytes"},
      {"", "", 0, 0, false, "nothing typed"},
      {"--------", "--------", 0, 1, false, "only dashes give no key"},
      {" - ", " - ", 0, 0, false, "only a dash and blanks give no key"},
      {"abc", "", 0, 1, false, "no repetition"},
      {"", "", 3, 8, true, "a list suffices"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(IsPasswordValid(c.Password, c.Repeat, c.ListEntries, c.MinLength), c.Valid) << c.Why;
  }
}

TEST(PasswordRatingTest, FiguresTextsAndColours) {
  struct TCase {
    const char* Text;
    // The figures agree with characters times log2 of the alphabet, rounded up. Eight lower-case
    // letters give 8 x 4.70 = 37.6, so 38. Ten characters from upper case, lower case and digits
    // give 10 x 5.95 = 59.5, so 60. Twelve give 71.45, which becomes 72 and not 71.
    int Bits;
    int Level;
    TGaugeColour Colour;
    const char* LengthText;
    const char* MinimumText;
  };
  using enum TGaugeColour;
  // Dashes and outer blanks add neither bits nor length. "abc-abc" is rated as six letters, 6 x
  // 4.70 = 28.2 and so 29 bits, and lacks 8 - 6 = 2 characters.
  const TCase cases[] = {
      {"", 0, 0, gcRed, "(0 Zeichen)", "noch 8 Zeichen"},
      {"abcdefgh", 38, 1, gcRed, "(8 Zeichen)", "Längenvorgabe erfüllt!"},
      {"abc-abc", 29, 1, gcRed, "(6 Zeichen)", "noch 2 Zeichen"},
      {"  abcdefgh  ", 38, 1, gcRed, "(8 Zeichen)", "Längenvorgabe erfüllt!"},
      {"Abcdefgh12", 60, 2, gcLightYellow, "(10 Zeichen)", "Längenvorgabe erfüllt!"},
      {"Abcdefgh1234", 72, 3, gcLightYellow, "(12 Zeichen)", "Längenvorgabe erfüllt!"},
      {"Abcdefgh123456", 84, 4, gcLightGreen, "(14 Zeichen)", "Längenvorgabe erfüllt!"},
      {"Abcdefgh12345678", 96, 5, gcLightGreen, "(16 Zeichen)", "Längenvorgabe erfüllt!"},
      {"Abcdefgh12345678abcdef", 131, 6, gcGreen, "(22 Zeichen)", "Längenvorgabe erfüllt!"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const TPasswordFieldRating rating = RatePasswordField(c.Text, Generator(8));
    EXPECT_EQ(rating.Bits, c.Bits);
    EXPECT_EQ(rating.Level, c.Level);
    EXPECT_EQ(rating.Colour, c.Colour);
    // The gauge ends at 100 while the bits go on: the last row has 131 bits and a full gauge.
    EXPECT_EQ(rating.Gauge, std::min(c.Bits, 100));
    EXPECT_EQ(rating.KeyLengthText, "Schlüssellänge " + std::to_string(c.Bits) + " [Bit]");
    EXPECT_EQ(rating.LengthText, c.LengthText);
    EXPECT_EQ(rating.MinimumText, c.MinimumText);
  }
  EXPECT_EQ(RatePasswordField("", Generator()).RatingText, "Sie haben kein Passwort angegeben");
  EXPECT_EQ(RatePasswordField("abcdefgh", Generator()).RatingText, "Das Passwort bietet keinerlei Schutz");
  // Missing is the number behind the minimum text: 8 wanted, 6 typed, 2 to go.
  EXPECT_EQ(RatePasswordField("abcdef", Generator(8)).Missing, 2);
}

// With the generator on, a usable own set replaces the character classes as the alphabet. The
// first two rows differ only in the switch: eight upper-case letters give 38 bits by class, but 8
// x log2(32) = 40 when drawn from the 32 characters of the set.
TEST(PasswordRatingTest, OwnCharacterSetRatesWhileTheGeneratorIsOn) {
  struct TCase {
    bool GeneratorOn;
    const char* OwnSet;
    const char* Text;
    int Bits;
  };
  // The set is cleaned before it is counted. "0 1-0 1" leaves 0 and 1, one bit for each character,
  // so eight characters give 8. A set with nothing left must not count as an alphabet of size
  // zero, hence the return to the classes.
  const TCase cases[] = {
      {false, "0123456789QAYWSXEDCRFVTGBZHNMKUP", "QAYW-SXED", 38},  // upper case only
      {true, "0123456789QAYWSXEDCRFVTGBZHNMKUP", "QAYW-SXED", 40},   // 8 draws from 32
      {true, "0 1-0 1", "01010101", 8},                              // two distinct characters
      {true, " - ", "abcdefgh", 38},                                 // nothing usable: by classes
      {true, "", "abcdefgh", 38},
  };
  for (const TCase& c : cases) {
    TGeneratorSettings settings = Generator();
    settings.Status = c.GeneratorOn;
    settings.Personal = c.OwnSet;
    EXPECT_EQ(RatePasswordField(c.Text, settings).Bits, c.Bits) << c.OwnSet << " on " << c.GeneratorOn;
  }
}

// A list entry gets the same level and length text as a field would, but a fixed colour: a field
// at level 1 is red in the table above.
TEST(PasswordRatingTest, ListEntryGaugeIsLightGreen) {
  const TPasswordFieldRating rating = RateListEntry("abc", Generator());
  EXPECT_EQ(rating.Colour, TGaugeColour::gcLightGreen);
  EXPECT_EQ(rating.Level, 1);
  EXPECT_EQ(rating.LengthText, "(3 Zeichen)");
}

// The marks are recognised in any letter case and blanks inside them are trimmed too, so "[LUK] k
// l [/luk]" gives "k l" with its inner blank. A line is dropped when no key would be left of it,
// as with "-", yet an entry that stays keeps its dash, as "g-h" does.
TEST(PasswordListInputTest, EntriesUnmarkedTrimmedAndEmptyOnesDropped) {
  const std::vector<std::string> lines = {"[luk]abc[/luk]", "  def  ", "", "-", " - ", "g-h", "[UK]xyz[/UK]",
                                          "[LUK] k l [/luk]", "\t"};
  EXPECT_EQ(PasswordListEntries(lines), (std::vector<std::string>{"abc", "def", "g-h", "xyz", "k l"}));
  // Both line endings may be mixed in one text, and the blank line between them gives no entry.
  EXPECT_EQ(PasswordListFromText("a\r\n\r\n[luk]b[/luk]\nc"), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(PasswordListInputTest, AtMostAHundredEntries) {
  std::string file = "\r\n";  // a blank first line takes no place in the list
  // 150 marked lines, p0 to p149, so the limit has to cut off the last 50.
  for (int i = 0; i < 150; ++i) file += "[luk]p" + std::to_string(i) + "[/luk]\r\n";
  const test::TTempDir dir;
  const std::vector<std::string> entries = PasswordListFromFile(dir.Write("list.pwl", file));
  // Fatal on a wrong size, because front and back must not be called on an empty list.
  ASSERT_EQ(entries.size(), 100u);
  EXPECT_EQ(entries.front(), "p0");
  EXPECT_EQ(entries.back(), "p99");
}

// The whole answer, apart from outer blanks, must be an integer, so "12abc" gives 0 and not 12.
// The number is then held between 0 and 100. One too large for an integer type counts as large and
// gives 100, not 0.
TEST(PasswordListInputTest, CountForGenerating) {
  struct TCase {
    const char* Answer;
    int Count;
  };
  const TCase cases[] = {
      {"abc", 0},  {"500", 100}, {"10", 10}, {" 20 ", 20}, {"100", 100}, {"+7", 7}, {"0", 0},
      {"-5", 0},   {"12abc", 0}, {"1.5", 0}, {"", 0},      {"99999999999999999999999", 100},
  };
  for (const TCase& c : cases) EXPECT_EQ(PasswordCountFromText(c.Answer), c.Count) << '"' << c.Answer << '"';
}

// Blanks and dashes go, and a repeated character keeps its first place: "aabbca" gives "abc".
// Unusable means that something was typed and nothing is left. Plain blanks count as nothing
// typed, a no-break space does not.
TEST(OwnCharacterSetTest, Cleaning) {
  struct TCase {
    const char* Typed;
    const char* Clean;
    bool Unusable;
  };
  const TCase cases[] = {
      {"a b-c", "abc", false}, {"aabbca", "abc", false}, {"äöä", "äö", false},
      {" - ", "", true},       {"\u00A0", "", true},      {"", "", false}, {"   ", "", false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(CleanCharacterSet(c.Typed), c.Clean) << '"' << c.Typed << '"';
    EXPECT_EQ(OwnSetUnusable(c.Typed), c.Unusable) << '"' << c.Typed << '"';
  }
}

TEST(PasswordProposalTest, UnusableOwnSetGivesAMessage) {
  TGeneratorSettings settings = Generator();
  settings.Personal = " - - ";
  TPasswordProposal proposal;
  // A set without usable characters has to come back as a message with an empty password. An
  // exception would fail the test here.
  ASSERT_NO_THROW(proposal = ProposePassword(settings));
  EXPECT_TRUE(proposal.Password.empty());
  EXPECT_EQ(proposal.Message, kOwnSetUnusableMessage);
}

TEST(PasswordProposalTest, OwnSetDrawsOnlyItsCleanCharacters) {
  TGeneratorSettings settings = Generator();
  settings.Personal = " x-y x ";
  // A separator would be neither x nor y and would fail the check of the characters below.
  settings.Seperator = false;
  settings.SetPwdLength(40);
  const TPasswordProposal proposal = ProposePassword(settings);
  EXPECT_TRUE(proposal.Message.empty());
  // Bytes may stand for characters here, since both letters of the set are ASCII.
  EXPECT_EQ(proposal.Password.size(), 40u);
  EXPECT_TRUE(std::ranges::all_of(proposal.Password, [](char c) { return c == 'x' || c == 'y'; }))
      << proposal.Password;
}

// A proposal may show at most 100 characters, separators included. Where grouping makes it too
// long, characters are given up: 80 in groups of 4 need 19 dashes and show 99, and with single
// characters 50 plus 49 dashes also make 99. If that falls below the minimum, as 50 does below 60,
// the separators are given up instead.
TEST(PasswordProposalTest, FitsTheFieldWithItsSeparators) {
  struct TCase {
    int Length;
    int MinLength;
    bool Separators;
    int Spacing;
    int Characters;  // without separators
    int Shown;       // with them
  };
  const TCase cases[] = {
      {12, 8, true, 4, 12, 14},     // "abcd-efgh-ijkl"
      {100, 8, false, 4, 100, 100},
      {150, 8, false, 4, 100, 100},
      {100, 8, true, 4, 80, 99},    // 81 characters would need 101
      {100, 8, true, 1, 50, 99},
      {100, 60, true, 1, 100, 100}, // grouped it would fall below the minimum: no separators
      {100, 8, true, 99, 99, 100},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Length << "/" << c.MinLength << "/" << c.Spacing);
    TGeneratorSettings settings = Generator(c.MinLength);
    settings.SetPwdLength(c.Length);
    settings.Seperator = c.Separators;
    settings.SetSeperatorlength(c.Spacing);
    const std::string password = ProposePassword(settings).Password;
    EXPECT_EQ(CodePointCount(password), static_cast<size_t>(c.Shown));
    // Taking the dashes out again gives the characters that count for the key.
    EXPECT_EQ(CodePointCount(EffectivePassword(password)), static_cast<size_t>(c.Characters));
    EXPECT_NE(password.back(), '-');
  }
}

}  // namespace
}  // namespace pakton
