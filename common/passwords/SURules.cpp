/*
 * Keeps an owned, ordered list of password rules and accepts a password only if all of them do;
 * null rules are refused on entry, so the other methods can use each element unchecked.
 */
#include "passwords/SURules.h"

#include <algorithm>
#include <string>

namespace pakton {

int TSUPasswordRulesList::Add(std::unique_ptr<TSUPasswordRule> rule) {
  if (!rule) throw ERulesListError("Cannot add an empty rule");
  FList.push_back(std::move(rule));
  return Count() - 1;
}

void TSUPasswordRulesList::Add(std::vector<std::unique_ptr<TSUPasswordRule>> rules) {
  // Checked first, so a bad element leaves the list as it was.
  if (std::any_of(rules.begin(), rules.end(), [](const auto& rule) { return !rule; }))
    throw ERulesListError("Cannot add an empty rule");
  for (auto& rule : rules) FList.push_back(std::move(rule));
}

// Ownership passes to the caller, and dropping the result destroys the rule. Later rules move down
// one index.
std::unique_ptr<TSUPasswordRule> TSUPasswordRulesList::Delete(int index) {
  const size_t i = CheckedIndex(index);
  auto rule = std::move(FList[i]);
  FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(i));
  return rule;
}

TSUPasswordRule& TSUPasswordRulesList::Rules(int index) const { return *FList[CheckedIndex(index)]; }

// Stops at the first rule that refuses; an empty list accepts every password.
bool TSUPasswordRulesList::Validate(std::string_view password) const {
  return std::all_of(FList.begin(), FList.end(),
                     [password](const auto& rule) { return rule->Validate(password); });
}

// With three rules, 0 to 2 pass and -1 or 3 throws.
size_t TSUPasswordRulesList::CheckedIndex(int index) const {
  if (index < 0 || index >= Count())
    throw ERulesListError("List index out of bounds (" + std::to_string(index) + ")");
  return static_cast<size_t>(index);
}

}  // namespace pakton
