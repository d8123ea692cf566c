/*
 * Turns lines, text or a file into usable list entries, all through PasswordListEntries, and reads
 * the answer to the count question.
 */
#include "creator/PasswordListInput.h"

#include <algorithm>
#include <charconv>

#include "creator/PasswordEntry.h"
#include "passwords/PasswordLists.h"
#include "platform/Text.h"
#include "platform/TextFile.h"

namespace pakton {

std::vector<std::string> PasswordListEntries(const std::vector<std::string>& lines) {
  std::vector<std::string> entries;
  for (const std::string& line : UnmarkPasswordList(lines, lines.size())) {
    // Only kept entries count towards the limit, so dropped lines take no places.
    if (entries.size() == kPasswordListLimit) break;
    if (!EffectivePassword(line).empty()) entries.emplace_back(Trim(line));
  }
  return entries;
}

std::vector<std::string> PasswordListFromText(std::string_view text) { return PasswordListEntries(SplitLines(text)); }

std::vector<std::string> PasswordListFromFile(const std::filesystem::path& file) {
  return PasswordListEntries(ReadListLines(file));
}

int PasswordCountFromText(std::string_view answer) {
  std::string_view digits = Trim(answer);
  // from_chars does not accept a leading "+", so it is removed by hand. " +12 " gives 12, while
  // "-5", "3.5" and a lone "+" give 0.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return 0;
  // A whole number too large for any integer is still more than the list holds.
  long long count = 0;
  // Only digits get this far, so the one error left is a number out of range.
  if (std::from_chars(digits.data(), digits.data() + digits.size(), count).ec != std::errc{})
    return static_cast<int>(kPasswordListLimit);
  return static_cast<int>(std::min<long long>(count, kPasswordListLimit));
}

}  // namespace pakton
