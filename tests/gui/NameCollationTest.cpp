#include <gtest/gtest.h>

#include "gui/NameCollation.h"

namespace pakton {
namespace {

struct TOrderCase {
  const char* A;
  const char* B;
  int Sign;
};

TEST(NameCollation, OrdersNamesAsAReaderExpects) {
  const TOrderCase cases[] = {
      {"apfel", "Anker", 1},        // case does not decide
      {"Anker", "apfel", -1},
      {"Äpfel", "Apfel", 1},        // accented after plain
      {"Äpfel", "Axt", -1},         // but next to its base letter
      {"Émile", "Eule", -1},
      {"Straße", "Strasse", 1},     // ß counts as ss first
      {"Straße", "Strasst", -1},
      {"Ozean", "ozean", -1},       // only case differs: upper case first
      {"ozean", "ozean", 0},
      {"Zebra", "äbc", 1},
      {"Ωmega", "ωmega", -1},
      {"фото", "Фото", 1},
      {"Łódź", "Lodz", 1},
      {"2023", "alpha", -1},
      {"a", "ab", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareNames(c.A, c.B), c.Sign) << c.A << " / " << c.B;
    EXPECT_EQ(CompareNames(c.B, c.A), -c.Sign) << c.B << " / " << c.A;
  }
}

TEST(NameCollation, UpperCaseFirstCharacter) {
  const std::pair<const char*, const char*> cases[] = {
      {"apfel", "A"}, {"äpfel", "Ä"}, {"ωmega", "Ω"}, {"жар", "Ж"}, {"ĳssel", "Ĳ"},
      {"ßig", "ß"},   {"1a", "1"},    {"", ""},       {"\xFF" "x", "\xEF\xBF\xBD"}};
  for (const auto& [name, first] : cases) EXPECT_EQ(UpperFirstCharacter(name), first) << name;
}

// Every letter with a case partner maps there and back.
TEST(NameCollation, CaseMappingsArePairs) {
  for (char32_t c = 0x41; c < 0x530; ++c) {
    const char32_t lower = LowerCase(c);
    if (lower == c || c == 0x130) continue;  // dotted capital I has no single lower partner
    EXPECT_EQ(UpperCase(lower), c) << std::hex << static_cast<uint32_t>(c);
    EXPECT_NE(UpperCase(lower), lower) << std::hex << static_cast<uint32_t>(c);
  }
}

struct TFindCase {
  const char* Text;
  const char* Needle;
  std::vector<TTextRange> Found;
};

TEST(NameCollation, FindsEveryOccurrenceIgnoringCase) {
  const TFindCase cases[] = {
      {"Bernstein.tsd", "n", {{3, 1}, {8, 1}}},
      {"Bernstein.tsd", "BER", {{0, 3}}},
      {"äpfel.tsd", "ÄP", {{0, 3}}},       // byte ranges: ä is two bytes
      {"Grüne Äpfel", "äPF", {{7, 4}}},
      {"aaaa", "aa", {{0, 2}, {2, 2}}},      // no overlaps
      {"Ozean.tsd", ".TSD", {{5, 4}}},
      {"Ozean.tsd", "", {}},
      {"Ozean.tsd", "xyz", {}},
      {"Ozean", "ozeane", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(FindIgnoringCase(c.Text, c.Needle), c.Found) << c.Text << " / " << c.Needle;
}

}  // namespace
}  // namespace pakton
