#pragma once
// File-name masks: "*", "?" and bracketed sets ("[a-c]", "[!0-9]"), letter case ignored;
// a mask list holds several masks separated by ";".

#include <string>
#include <string_view>
#include <vector>

#include "platform/Errors.h"

namespace pakton {

class EMaskError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

// Splits text at separator; each piece loses leading and trailing blanks (and control
// characters), inner blanks stay; empty pieces are dropped.
std::vector<std::string> SplitTrimmed(std::string_view text, char separator);

// One compiled mask.
class TMultiMask {
public:
  // Throws EMaskError for a set that is not closed or is empty.
  explicit TMultiMask(std::string_view mask);

  // name: code points already folded with FoldCase.
  bool Matches(std::u32string_view name) const;
  bool MatchesEverything() const { return FMatchesEverything; }

private:
  enum class TTokenKind { tkChar, tkAnyChar, tkAnyRun, tkSet };
  struct TToken {
    TTokenKind Kind;
    char32_t Char = 0;  // tkChar, folded
    bool Negated = false;
    std::vector<std::pair<char32_t, char32_t>> Ranges;  // tkSet, as written
  };

  bool MatchesOne(const TToken& token, char32_t c) const;
  static TToken ParseSet(std::u32string_view mask, size_t& pos);

  std::vector<TToken> FTokens;
  bool FMatchesEverything = false;
};

// A name matches the list when it matches at least one of its masks; an empty list
// matches nothing.
class TMaskList {
public:
  TMaskList() = default;
  // masks: ";"-separated, see SplitTrimmed. Throws EMaskError naming a bad mask.
  explicit TMaskList(std::string_view masks);

  // name: UTF-8; malformed bytes count as one unknown character each.
  bool Matches(std::string_view name) const;

private:
  std::vector<TMultiMask> FMasks;
  bool FMatchesEverything = false;
};

// Case folding for mask comparisons: the lower-case form of a letter, anything else unchanged.
char32_t FoldCase(char32_t c);

}  // namespace pakton
