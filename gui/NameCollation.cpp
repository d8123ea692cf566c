/*
 * Folds UTF-8 names one code point at a time with fixed ranges and tables, so results do not
 * depend on the locale. LowerCase serves both jobs: KeysOf builds the two comparison keys from it,
 * and FindIgnoringCase folds text and needle with it. It turns one character into exactly one,
 * which the search needs to map matches back to bytes. Only the base key may grow, because
 * AppendBase can expand one letter to two.
 */
#include "gui/NameCollation.h"

#include "platform/Unicode.h"

namespace pakton {

namespace {

// The letters of U+0100..U+017F without their accents; "ĳ" and "œ" expand (below).
constexpr std::string_view kLatinExtendedBase =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiiiijjkkkllllllllllnnnnnnnnnoooooooo"
    "rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
// Entries are found by code point minus 0x100, so letters that expand still need placeholders; a
// missing entry would shift all later ones. U+0159 reads entry 0x59, 'r'.
static_assert(kLatinExtendedBase.size() == 0x80);

bool InRange(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

// Latin Extended-A pairs an upper-case letter with the lower-case one after it, starting on
// an even code point in two runs and on an odd one in the other two.
bool IsUpperInLatinExtended(char32_t c) {
  // U+0138, U+0149 and U+017F stay outside the runs, having no neighbour to pair with. U+0178
  // pairs with U+00FF, so LowerCase treats it apart.
  if (InRange(c, 0x100, 0x137) || InRange(c, 0x14A, 0x177)) return c % 2 == 0;
  if (InRange(c, 0x139, 0x148) || InRange(c, 0x179, 0x17E)) return c % 2 == 1;
  return false;
}

bool IsLowerInLatinExtended(char32_t c) {
  if (InRange(c, 0x101, 0x137) || InRange(c, 0x14B, 0x177)) return c % 2 == 1 && c != 0x131;
  if (InRange(c, 0x13A, 0x148) || InRange(c, 0x17A, 0x17E)) return c % 2 == 0;
  return false;
}

// Appends what a lower-case character counts as at the first level of comparison.
void AppendBase(std::u32string& key, char32_t lower) {
  switch (lower) {
    case 0xDF: key += U"ss"; return;
    case 0xE6: key += U"ae"; return;
    case 0xFE: key += U"th"; return;
    case 0x133: key += U"ij"; return;
    case 0x153: key += U"oe"; return;
    default: break;
  }
  if (InRange(lower, 0xE0, 0xFF) && lower != 0xF7) {
    // Underscores hold the places of 0xE6, 0xF7 and 0xFE, which are dealt with elsewhere, to keep
    // the index in step: 0xE9 reads entry 9, 'e'.
    constexpr std::u32string_view kLatin1 = U"aaaaaa_ceeeeiiiidnooooo_ouuuuy_y";
    key += kLatin1[lower - 0xE0];
  } else if (InRange(lower, 0x100, 0x17F)) {
    key += static_cast<char32_t>(kLatinExtendedBase[lower - 0x100]);
  } else {
    // Greek and Cyrillic letters end here with their accents, which therefore count at the first
    // level already.
    key += lower;
  }
}

struct TCollationKeys {
  std::u32string Base;   // letters without accent and case
  std::u32string Lower;  // letters without case
};

TCollationKeys KeysOf(std::string_view name) {
  TCollationKeys keys;
  size_t pos = 0;
  char32_t c;
  while (NextCodePoint(name, pos, c, TInvalidText::itReplace)) {
    const char32_t lower = LowerCase(c);
    keys.Lower += lower;
    AppendBase(keys.Base, lower);
  }
  return keys;
}

int Sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

char32_t LowerCase(char32_t c) {
  if (InRange(c, 'A', 'Z') || (InRange(c, 0xC0, 0xDE) && c != 0xD7)) return c + 0x20;
  // Must come before the Latin Extended test, which would turn this even code point into U+0131,
  // the dotless i.
  if (c == 0x130) return 'i';
  if (c == 0x178) return 0xFF;
  if (IsUpperInLatinExtended(c)) return c + 1;
  if (InRange(c, 0x391, 0x3A9) && c != 0x3A2) return c + 0x20;
  if (c == 0x386) return 0x3AC;
  if (InRange(c, 0x388, 0x38A)) return c + 37;
  if (c == 0x38C) return 0x3CC;
  if (InRange(c, 0x38E, 0x38F)) return c + 63;
  if (InRange(c, 0x410, 0x42F)) return c + 0x20;
  if (InRange(c, 0x400, 0x40F)) return c + 0x50;
  return c;
}

char32_t UpperCase(char32_t c) {
  if (InRange(c, 'a', 'z') || (InRange(c, 0xE0, 0xFE) && c != 0xF7)) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c == 0x131) return 'I';
  if (IsLowerInLatinExtended(c)) return c - 1;
  // Must come before the range below, which would give the unassigned 0x3A2; both small sigmas
  // share the capital 0x3A3.
  if (c == 0x3C2) return 0x3A3;
  if (InRange(c, 0x3B1, 0x3C9)) return c - 0x20;
  if (c == 0x3AC) return 0x386;
  if (InRange(c, 0x3AD, 0x3AF)) return c - 37;
  if (c == 0x3CC) return 0x38C;
  if (InRange(c, 0x3CD, 0x3CE)) return c - 63;
  if (InRange(c, 0x430, 0x44F)) return c - 0x20;
  if (InRange(c, 0x450, 0x45F)) return c - 0x50;
  return c;
}

int CompareNames(std::string_view a, std::string_view b) {
  const TCollationKeys keysA = KeysOf(a), keysB = KeysOf(b);
  // "Äpfel" and "Apfel" tie here as "apfel" and are parted by the next key, where 'a' is below
  // 'ä'; "Axt" is already decided here.
  if (const int base = keysA.Base.compare(keysB.Base); base != 0) return Sign(base);
  if (const int lower = keysA.Lower.compare(keysB.Lower); lower != 0) return Sign(lower);
  // Byte order breaks the last tie, so only identical strings compare as equal.
  return Sign(a.compare(b));
}

std::string UpperFirstCharacter(std::string_view name) {
  size_t pos = 0;
  char32_t c;
  std::string first;
  if (NextCodePoint(name, pos, c, TInvalidText::itReplace)) AppendUtf8(first, UpperCase(c));
  return first;
}

std::vector<TTextRange> FindIgnoringCase(std::string_view text, std::string_view needle) {
  std::u32string folded;
  std::vector<size_t> offsets;  // byte offset of each character, and the end
  size_t pos = 0;
  char32_t c;
  // The offset is stored before each read, the failing last one included, so offsets has one entry
  // more than folded. In "Äpfel" the needle "PF" matches at character 1, giving bytes 2 to 4.
  while (offsets.push_back(pos), NextCodePoint(text, pos, c, TInvalidText::itReplace))
    folded += LowerCase(c);
  std::u32string wanted;
  for (pos = 0; NextCodePoint(needle, pos, c, TInvalidText::itReplace);) wanted += LowerCase(c);

  std::vector<TTextRange> found;
  // An empty needle would match everywhere and never advance the loop below.
  if (wanted.empty()) return found;
  for (size_t at = folded.find(wanted); at != std::u32string::npos;
       at = folded.find(wanted, at + wanted.size()))
    found.push_back({offsets[at], offsets[at + wanted.size()] - offsets[at]});
  return found;
}

}  // namespace pakton
