#pragma once
// Ordering and matching of names without regard to letter case, for lists a person reads:
// Latin (with its accented letters), Greek and Cyrillic letters fold to one case, and an
// accented Latin letter sorts next to its base letter ("Äpfel" after "Apfel", before "Axt").
// Text is UTF-8; a malformed byte counts as one character of its own.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pakton {

char32_t LowerCase(char32_t c);
char32_t UpperCase(char32_t c);

// Negative, zero or positive. Letters compare by their base letter first, then accented
// after plain, then by case; names that differ only in case still order (upper case first).
int CompareNames(std::string_view a, std::string_view b);

// The first character, upper-cased, as UTF-8; empty for an empty name.
std::string UpperFirstCharacter(std::string_view name);

// A piece of a UTF-8 text, in bytes.
struct TTextRange {
  size_t Start = 0;
  size_t Length = 0;
  bool operator==(const TTextRange&) const = default;
};

// Every place where needle occurs in text, letter case ignored, without overlaps, in order.
std::vector<TTextRange> FindIgnoringCase(std::string_view text, std::string_view needle);

}  // namespace pakton
