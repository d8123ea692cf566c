/*
 * Finds web and mail addresses in UTF-8 text and marks them as links in rich text. DetectLinks
 * hands each stretch of runs without a link to LinkRuns, which joins their text so that an address
 * spread over several formats is found whole, searches it with FindLinks and cuts the runs at the
 * matches. A match is kept only if NormalizeLink accepts it, and what that returns becomes the
 * link target. Offsets count bytes throughout.
 */
#include "documents/LinkDetection.h"

#include <algorithm>
#include <array>

#include "platform/Unicode.h"
#include "platform/Text.h"

namespace pakton {

namespace {

struct TLinkPrefix {
  std::string_view Text;
  std::string_view Scheme;  // what the target gains in front
};

// No prefix begins with another one, so at most one fits a given position and their order does not
// matter.
constexpr std::array<TLinkPrefix, 5> kPrefixes{{
    {"http://", ""},
    {"https://", ""},
    {"ftp://", ""},
    {"mailto:", ""},
    {"www.", "http://"},
}};

bool IsAsciiAlnum(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Characters an address may contain: no blanks, quotes, angle brackets or typographic
// punctuation, which end an address in running text.
bool IsAddressChar(char32_t c) {
  if (c <= ' ' || c == 0x7F) return false;
  if (c < 0x80) return std::string_view("<>\"{}|\\^`").find(static_cast<char>(c)) ==
                       std::string_view::npos;
  if (c == 0xA0 || c == 0xAB || c == 0xBB || c == 0x3000 || c == kReplacementChar) return false;
  return !(c >= 0x2000 && c <= 0x206F);
}

// Sentence punctuation after an address, and closing brackets without an opening one.
size_t TrimTrailing(std::string_view address) {
  const auto count = [&](char c) { return std::count(address.begin(), address.end(), c); };
  // Counted over the whole address, so a bracket pair inside it survives: "x_(y)." loses only the
  // dot, while "x)" has one closing bracket too many and loses it. Trimming never removes an
  // opening bracket, so lowering the surplus by one each time keeps it correct.
  auto unmatchedParentheses = count(')') - count('(');
  auto unmatchedBrackets = count(']') - count('[');
  size_t end = address.size();
  while (end > 0) {
    const char last = address[end - 1];
    if (std::string_view(".,;:!?'*").find(last) != std::string_view::npos) {
      --end;
    } else if (last == ')' && unmatchedParentheses > 0) {
      --unmatchedParentheses;
      --end;
    } else if (last == ']' && unmatchedBrackets > 0) {
      --unmatchedBrackets;
      --end;
    } else {
      break;
    }
  }
  return end;
}

}  // namespace

std::optional<std::string> NormalizeLink(std::string_view address) {
  while (!address.empty() && address.front() == ' ') address.remove_prefix(1);
  while (!address.empty() && address.back() == ' ') address.remove_suffix(1);
  for (const char c : address) {
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return std::nullopt;
  }
  for (const TLinkPrefix& prefix : kPrefixes) {
    // A bare prefix such as "mailto:" is no address.
    if (StartsWithAscii(address, prefix.Text) && address.size() > prefix.Text.size()) {
      return std::string(prefix.Scheme) + std::string(address);
    }
  }
  return std::nullopt;
}

std::vector<TLinkMatch> FindLinks(std::string_view utf8) {
  std::vector<TLinkMatch> matches;
  char32_t previous = ' ';
  size_t pos = 0;
  while (pos < utf8.size()) {
    const size_t start = pos;
    char32_t c;
    NextCodePoint(utf8, pos, c, TInvalidText::itReplace);
    const bool wordStart = !IsAsciiAlnum(previous) && previous != '.' && previous != '@' &&
                           previous != '-' && previous != '_' && previous != '/';
    previous = c;
    // Every prefix starts with an ASCII letter, so other characters skip the comparison with the
    // table.
    if (!wordStart || !IsAsciiAlnum(c)) continue;
    const TLinkPrefix* found = nullptr;
    for (const TLinkPrefix& prefix : kPrefixes) {
      if (StartsWithAscii(utf8.substr(start), prefix.Text)) found = &prefix;
    }
    if (found == nullptr) continue;
    size_t end = start;
    while (end < utf8.size()) {
      size_t next = end;
      char32_t d;
      NextCodePoint(utf8, next, d, TInvalidText::itReplace);
      if (!IsAddressChar(d)) break;
      end = next;
    }
    const std::string_view candidate = utf8.substr(start, end - start);
    const size_t length = TrimTrailing(candidate);
    if (length <= found->Text.size()) continue;
    const std::string_view rest = candidate.substr(found->Text.size(), length - found->Text.size());
    const bool hasName = std::any_of(rest.begin(), rest.end(), [](char r) {
      return IsAsciiAlnum(static_cast<unsigned char>(r)) || static_cast<unsigned char>(r) >= 0x80;
    });
    if (!hasName) continue;
    const auto target = NormalizeLink(candidate.substr(0, length));
    if (!target) continue;
    matches.push_back(TLinkMatch{start, length, *target});
    // Punctuation trimmed from the address is scanned again as ordinary text.
    pos = start + length;
    previous = 'x';  // what directly follows an address starts no new one
  }
  return matches;
}

namespace {

// Re-cuts the link-free runs [first, last) of a paragraph at the addresses found in them.
std::vector<TRichRun> LinkRuns(const std::vector<TRichRun>& runs, size_t first, size_t last) {
  std::string joined;
  for (size_t i = first; i < last; ++i) joined += runs[i].Text;
  const std::vector<TLinkMatch> matches = FindLinks(joined);
  if (matches.empty()) return {runs.begin() + first, runs.begin() + last};

  std::vector<TRichRun> result;
  size_t offset = 0;  // of the current run within joined
  size_t match = 0;
  for (size_t i = first; i < last; ++i) {
    const TRichRun& run = runs[i];
    size_t pos = 0;
    while (pos < run.Text.size()) {
      // Position in joined, where the matches are counted; subtracting offset turns a match border
      // back into a place in this run. With runs of 8 and 7 bytes and a match at 4 of length 7,
      // the first run is cut into 4 plain and 4 linked bytes, the second into 3 linked and 4
      // plain. Matches ending at or before this position are skipped first, so end always lies
      // beyond pos and the loop advances.
      const size_t at = offset + pos;
      while (match < matches.size() && matches[match].Start + matches[match].Length <= at) ++match;
      size_t end = run.Text.size();
      std::string link;
      if (match < matches.size() && matches[match].Start <= at) {
        end = std::min(end, matches[match].Start + matches[match].Length - offset);
        link = matches[match].Target;
      } else if (match < matches.size()) {
        end = std::min(end, matches[match].Start - offset);
      }
      result.push_back(TRichRun{run.Text.substr(pos, end - pos), run.Format, link});
      pos = end;
    }
    offset += run.Text.size();
  }
  return result;
}

}  // namespace

void DetectLinks(TRichText& text) {
  for (TRichParagraph& paragraph : text.Paragraphs) {
    std::vector<TRichRun> runs;
    size_t first = 0;
    const size_t count = paragraph.Runs.size();
    // The extra pass at i == count handles the stretch after the last link. A run that already is
    // a link passes through unchanged and separates the stretches, so no address is found across
    // it.
    for (size_t i = 0; i <= count; ++i) {
      if (i < count && paragraph.Runs[i].Link.empty()) continue;
      std::vector<TRichRun> cut = LinkRuns(paragraph.Runs, first, i);
      runs.insert(runs.end(), cut.begin(), cut.end());
      if (i < count) runs.push_back(paragraph.Runs[i]);
      first = i + 1;
    }
    // A found address next to a link to the same target joins it, as a reader would.
    paragraph.Runs.clear();
    for (const TRichRun& run : runs) paragraph.Append(run.Text, run.Format, run.Link);
  }
}

}  // namespace pakton
