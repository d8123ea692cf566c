/*
 * Splits a generator specification such as n=10,c=8,p=Bbn into a TGenerator. Pieces take effect
 * from left to right, so a later n or c replaces an earlier one, while the class letters of p add
 * up. Pieces without an equals sign and unknown names are skipped.
 */
#include "GeneratorRequest.h"

#include <charconv>

#include "platform/Text.h"

namespace pakton {

namespace {

// The whole text must be a number in int range: +12 gives 12, while 12x, an empty text or an
// overflow gives no value.
std::optional<int> ToInt(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Case matters only for B and b, which stand for different classes.
void SetClasses(TGenerator& generator, std::string_view value) {
  for (const char c : value) {
    if (c == 'B') generator.bBigLetters = true;
    if (c == 'b') generator.bSmallLetters = true;
    if (c == 'n' || c == 'N') generator.bNumbers = true;
    if (c == 's' || c == 'S') generator.bSpecialChars = true;
    if (c == 'u' || c == 'U') generator.bUserDefined = true;
  }
}

}  // namespace

TGenerator ParseGeneratorRequest(std::string_view request) {
  TGenerator generator;
  generator.genString = std::string(request);
  while (!request.empty()) {
    const size_t comma = request.find(',');
    const std::string_view piece = Trim(request.substr(0, comma));
    request.remove_prefix(comma == std::string_view::npos ? request.size() : comma + 1);
    // Only the first equals sign splits, so a value may contain more of them: ud==+ yields =+.
    const size_t equals = piece.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string name = AsciiLower(Trim(piece.substr(0, equals)));
    const std::string_view value = piece.substr(equals + 1);
    if (name == "n" || name == "c") {
      const std::optional<int> number = ToInt(Trim(value));
      if (!number) {
        // An unreadable n or c ends the parse with a count of 0, so pieces to its right are
        // ignored.
        generator.Anzahl = 0;
        break;
      }
      (name == "n" ? generator.Anzahl : generator.Laenge) = *number;
    } else if (name == "sa") {
      // Only the first character counts: "12" groups after every character.
      const bool digit = !value.empty() && value.front() >= '0' && value.front() <= '9';
      generator.SepAfter = digit ? value.front() - '0' : 4;
      generator.seperator = '-';
    } else if (name == "app") {
      generator.TargetFile = std::string(value);
    } else if (name == "ud") {
      generator.UseDefinedSigns = std::string(value);
    } else if (name == "p") {
      SetClasses(generator, value);
    }
  }
  return generator;
}

}  // namespace pakton
