/*
 * Compiles file-name masks into token lists and tests names against them. A mask list is cut at
 * ";" and each piece becomes one TMultiMask; a name is decoded and folded once, then tried on the
 * masks until one accepts it. Literals are folded while the mask is compiled, so the name must
 * arrive folded too; sets keep their written case and are checked against both forms of the
 * character.
 */
#include "documents/FileMask.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>

#include "platform/Unicode.h"

namespace pakton {

namespace {

// Without the cast, a signed char would make UTF-8 bytes from 0x80 up negative, and they would be
// stripped as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Unicode case mapping comes from the C library's UTF-8 locale; without it only ASCII folds.
locale_t Utf8Locale() {
  // Created once on first use and kept for the life of the process; a null result is kept as well,
  // so callers test it.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

char32_t UpperCase(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
  const locale_t locale = Utf8Locale();
  return locale ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale)) : c;
}

std::u32string FoldedCodePoints(std::string_view text) {
  std::u32string folded;
  folded.reserve(text.size());
  char32_t c;
  for (size_t pos = 0; NextCodePoint(text, pos, c, TInvalidText::itReplace);) {
    folded += FoldCase(c);
  }
  return folded;
}

}  // namespace

char32_t FoldCase(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
  const locale_t locale = Utf8Locale();
  return locale ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale)) : c;
}

std::vector<std::string> SplitTrimmed(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  // Each pass moves start one past the separator. For "a; b;" the pieces are "a", " b" trimmed to
  // "b", and an empty one at start 5, which is dropped; start 6 then ends the loop.
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(start, end - start);
    while (!piece.empty() && IsBlank(piece.front())) piece.remove_prefix(1);
    while (!piece.empty() && IsBlank(piece.back())) piece.remove_suffix(1);
    if (!piece.empty()) pieces.emplace_back(piece);
    start = end + 1;
  }
  return pieces;
}

TMultiMask::TMultiMask(std::string_view mask) {
  const std::u32string codePoints = Utf8ToCodePoints(mask, TInvalidText::itReplace);
  for (size_t pos = 0; pos < codePoints.size();) {
    const char32_t c = codePoints[pos];
    if (c == U'[') {
      FTokens.push_back(ParseSet(codePoints, pos));
    } else {
      ++pos;
      if (c == U'*') {
        if (FTokens.empty() || FTokens.back().Kind != TTokenKind::tkAnyRun)
          FTokens.push_back({TTokenKind::tkAnyRun});
      } else if (c == U'?') {
        FTokens.push_back({TTokenKind::tkAnyChar});
      } else {
        FTokens.push_back({TTokenKind::tkChar, FoldCase(c)});
      }
    }
  }
  // True for "*" and for "**", which collapses to one token. "*.*" yields three tokens and still
  // demands a dot; an empty mask yields none and matches only an empty name.
  FMatchesEverything = FTokens.size() == 1 && FTokens[0].Kind == TTokenKind::tkAnyRun;
}

// pos stands on "["; leaves it after the closing "]".
TMultiMask::TToken TMultiMask::ParseSet(std::u32string_view mask, size_t& pos) {
  const size_t start = pos++;
  TToken token{TTokenKind::tkSet};
  if (pos < mask.size() && mask[pos] == U'!') {
    token.Negated = true;
    ++pos;
  }
  while (pos < mask.size() && mask[pos] != U']') {
    const char32_t first = mask[pos++];
    char32_t last = first;
    // A dash makes a range only between two members: "[a-c]" stores a to c, while "[a-]" stores a
    // and the dash singly.
    if (pos + 1 < mask.size() && mask[pos] == U'-' && mask[pos + 1] != U']') {
      last = mask[pos + 1];
      pos += 2;
    }
    token.Ranges.emplace_back(std::min(first, last), std::max(first, last));
  }
  if (pos >= mask.size() || token.Ranges.empty()) {
    std::string text;
    for (char32_t c : mask) AppendUtf8(text, c);
    throw EMaskError("Invalid mask \"" + text + "\" at position " + std::to_string(start + 1));
  }
  ++pos;
  return token;
}

bool TMultiMask::MatchesOne(const TToken& token, char32_t c) const {
  switch (token.Kind) {
    case TTokenKind::tkChar:
      return token.Char == c;
    case TTokenKind::tkAnyChar:
      return true;
    case TTokenKind::tkSet: {
      // c is folded; a set written in capitals must still take it.
      const char32_t upper = UpperCase(c);
      // Negation applies after both forms are tried: for "[!A-C]" a folded b is outside the range
      // but its capital B is inside, so inSet is true and the token refuses it.
      const bool inSet = std::any_of(token.Ranges.begin(), token.Ranges.end(), [&](const auto& r) {
        return (c >= r.first && c <= r.second) || (upper >= r.first && upper <= r.second);
      });
      return inSet != token.Negated;
    }
    case TTokenKind::tkAnyRun:
      break;
  }
  return false;
}

// Greedy matching that backtracks only to the last "*": linear in practice, never exponential.
bool TMultiMask::Matches(std::u32string_view name) const {
  size_t t = 0, n = 0;
  size_t starToken = std::u32string_view::npos, starName = 0;
  while (n < name.size()) {
    if (t < FTokens.size() && FTokens[t].Kind == TTokenKind::tkAnyRun) {
      starToken = t++;
      starName = n;
    } else if (t < FTokens.size() && MatchesOne(FTokens[t], name[n])) {
      ++t;
      ++n;
    } else if (starToken != std::u32string_view::npos) {
      // The last run takes one more character and the tokens after it start over. For "*ab" on
      // "aab", b fails at index 1, so t and n both return to 1 and the rest matches.
      t = starToken + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (t < FTokens.size() && FTokens[t].Kind == TTokenKind::tkAnyRun) ++t;
  return t == FTokens.size();
}

TMaskList::TMaskList(std::string_view masks) {
  for (const std::string& mask : SplitTrimmed(masks, ';')) {
    FMasks.emplace_back(mask);
    FMatchesEverything = FMatchesEverything || FMasks.back().MatchesEverything();
  }
}

bool TMaskList::Matches(std::string_view name) const {
  if (FMatchesEverything) return true;
  if (FMasks.empty()) return false;
  const std::u32string folded = FoldedCodePoints(name);
  return std::any_of(FMasks.begin(), FMasks.end(),
                     [&](const TMultiMask& mask) { return mask.Matches(folded); });
}

}  // namespace pakton
