/*
 * Rates a password by the size of the search space its length and alphabet span. One entry point
 * derives the alphabet size from the character classes found in the text, the other takes it from
 * the caller. Both end in Rate, which turns length and size into bits and looks the bits up in a
 * table of levels. The figure knows nothing of words or repetition: "aaaaaaaa" rates the same as
 * any eight lower-case letters.
 */
#include "passwords/PasswordStrength.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/Bytes.h"
#include "platform/Unicode.h"

namespace pakton {

namespace {

// The values index kClassWeight and the seen array, so the order must match the weights; ccCount
// stays last because it gives the array sizes.
enum TCharClass { ccLower, ccUpper, ccDigit, ccSpecial, ccOther, ccCount };

// What each class adds to the alphabet size when it occurs at all; with all five present the sum
// is 256.
constexpr std::array<int, ccCount> kClassWeight = {26, 26, 10, 43, 151};

// The creator's special characters: ASCII punctuation without "$", the euro sign and the
// German extras.
bool IsSpecial(char32_t c) {
  // Within ASCII, "$", the blank and control characters are left out here, so ClassOf puts them in
  // ccOther.
  if (c < 0x80)
    return c == 0x21 || c == 0x22 || c == 0x23 || (c >= 0x25 && c <= 0x2F) ||
           (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
  constexpr std::array<char32_t, 11> kExtras = {0x20AC, 0xA7, 0xB0, 0xB4, 0xC4, 0xD6,
                                                0xDC,   0xDF, 0xE4, 0xF6, 0xFC};
  return std::find(kExtras.begin(), kExtras.end(), c) != kExtras.end();
}

TCharClass ClassOf(char32_t c) {
  if (c >= U'a' && c <= U'z') return ccLower;
  if (c >= U'A' && c <= U'Z') return ccUpper;
  if (c >= U'0' && c <= U'9') return ccDigit;
  if (IsSpecial(c)) return ccSpecial;
  return ccOther;
}

struct TLevel {
  int MinBits;
  int Level;
  const char* Message;
};

// Sorted by falling MinBits, because Rate takes the first entry that fits. The last entry starts
// at 0 and so catches every remaining figure, which lets Rate use the result without checking for
// the end.
constexpr TLevel kLevels[] = {
    {256, 9, "Das Passwort bietet maximalen Schutz"},
    {196, 8,
     "Das Passwort bietet guten Schutz. Daten aus dem Bereich der Geheimdiplomatie besitzen "
     "eine entsprechende Sicherheitsanforderung."},
    {160, 7,
     "Das Passwort bietet Schutz um Daten über einen Zeitraum von ca. 50 Jahren zu schützen. "
     "Daten mit entsprechenden Sicherheitsanforderungen sind z.B. personenbezogene Daten."},
    {128, 6,
     "Das Passwort bietet Schutz um Daten über einen Zeitraum von ca. 40 Jahren zu schützen. "
     "Daten über die Wasserstoffbombe haben eine entsprechende Sicherheitsanforderung."},
    {96, 5,
     "Das Passwort bietet Schutz für Informationen, die für Jahrzehnte geheimgehalten werden "
     "sollen. Das Passwort ist gut geeignet, um Wirtschaftsgeheimnisse wie z.B. das Rezept für "
     "Coca-Cola zu schützen."},
    {80, 4,
     "Das Passwort bietet für Informationen Schutz, die über Jahre hinweg geheimgehalten werden "
     "sollen. Langfristige Geschäftsplannungen könnten mit einem solchen Passwort geschützt "
     "werden"},
    {64, 3,
     "Das Passwort bietet Schutz für Informationen, die für einige Tage bis Wochen geschützt "
     "werden sollen. Ein Passwort dieser Güte ist geeignet um z.B. Informationen über neue "
     "Produkte, Firmenzusammenschlüsse oder Zinssatzänderungen zu verschlüsseln"},
    {40, 2,
     "Das Passwort bietet für extrem kurzlebige Informationen Schutz. Zum Beispiel kann ein "
     "Passwort dieser Güte für militärtaktische Informationen genutzt werden, die nach Minuten "
     "oder Stunden ihre Geheimhaltungsbedürftigkeit verlieren"},
    {0, 1, "Das Passwort bietet keinerlei Schutz"},
};

constexpr const char* kNoPassword = "Sie haben kein Passwort angegeben";

int BitsFor(size_t length, int alphabetSize) {
  // One possible character or none leaves nothing to search, and this also keeps zero and negative
  // sizes away from the logarithm.
  if (alphabetSize < 2) return 0;
  const long double exact = static_cast<long double>(length) * std::log2(static_cast<long double>(alphabetSize));
  // Rounding up must not turn an exact whole figure (16 characters of 4 bits) into the next one.
  return static_cast<int>(std::ceil(exact - 1e-9L));
}

// Level 0 is given only for an empty password. Sixteen characters from upper case, lower case and
// digits give 16 * log2(62), about 95.3, rounded up to 96 bits, which just reaches level 5.
TPasswordRating Rate(size_t length, int alphabetSize) {
  if (length == 0) return {0, 0, kNoPassword};
  const int bits = BitsFor(length, alphabetSize);
  const auto level = std::find_if(std::begin(kLevels), std::end(kLevels),
                                  [bits](const TLevel& l) { return bits >= l.MinBits; });
  return {bits, level->Level, level->Message};
}

}  // namespace

TPasswordRating RatePasswordStrength(std::string_view text) {
  std::u32string characters = Utf8ToCodePoints(text, TInvalidText::itReplace);
  TWipeOnExit wipe(characters);
  std::array<bool, ccCount> seen{};
  // A class counts once however often it occurs, so a single digit among lower-case letters raises
  // the alphabet from 26 to 36.
  for (const char32_t c : characters) seen[ClassOf(c)] = true;
  int alphabetSize = 0;
  for (int i = 0; i < ccCount; ++i)
    if (seen[i]) alphabetSize += kClassWeight[i];
  return Rate(characters.size(), alphabetSize);
}

// Only the length of text is used; its characters are not checked against the alphabet.
TPasswordRating RatePasswordWithAlphabet(std::string_view text, int alphabetSize) {
  return Rate(CodePointCount(text), alphabetSize);
}

}  // namespace pakton
