/*
 * Checks how a rule list combines its rules and who owns them. A test rule reports through
 * counters that live outside it, so calls can be counted and destruction still seen after the rule
 * is gone. Rules are handed over as unique pointers and come back the same way when deleted from
 * the list.
 */
#include <gtest/gtest.h>

#include "passwords/SURules.h"

namespace pakton {
namespace {

// Accepts passwords of a minimum length and records its calls and its destruction.
class TMinLengthRule : public TSUPasswordRule {
public:
  // Keeps references to the counters, so these must be declared before the list or pointer that
  // owns the rule, and thus outlive it.
  TMinLengthRule(size_t minimum, int& calls, int& freed) : FMinimum(minimum), FCalls(calls), FFreed(freed) {}
  ~TMinLengthRule() override { ++FFreed; }
  bool Validate(std::string_view password) const override {
    ++FCalls;
    return password.size() >= FMinimum;
  }

private:
  size_t FMinimum;
  int& FCalls;
  int& FFreed;
};

TEST(SURules, EveryRuleMustAcceptAndTheFirstRefusalStops) {
  int calls = 0, freed = 0;
  TSUPasswordRulesList rules;
  EXPECT_TRUE(rules.Validate("anything"));  // an empty list accepts
  EXPECT_EQ(rules.Add(std::make_unique<TMinLengthRule>(4, calls, freed)), 0);
  std::vector<std::unique_ptr<TSUPasswordRule>> more;
  more.push_back(std::make_unique<TMinLengthRule>(8, calls, freed));
  more.push_back(std::make_unique<TMinLengthRule>(2, calls, freed));
  rules.Add(std::move(more));
  ASSERT_EQ(rules.Count(), 3);

  EXPECT_TRUE(rules.Validate("long enough"));
  EXPECT_EQ(calls, 3);
  calls = 0;
  EXPECT_FALSE(rules.Validate("short"));
  // "short" has 5 characters: it passes the minimum of 4 and fails that of 8, so the rule with
  // minimum 2 is not reached.
  EXPECT_EQ(calls, 2);  // the third rule is not asked
  EXPECT_FALSE(rules.Rules(1).Validate("1234567"));
}

TEST(SURules, ListOwnsItsRulesUntilDeleted) {
  int calls = 0, freed = 0;
  // Declared outside the block so that the deleted rule survives the list.
  std::unique_ptr<TSUPasswordRule> taken;
  {
    TSUPasswordRulesList rules;
    rules.Add(std::make_unique<TMinLengthRule>(1, calls, freed));
    rules.Add(std::make_unique<TMinLengthRule>(2, calls, freed));
    taken = rules.Delete(0);
    EXPECT_EQ(freed, 0);
    EXPECT_EQ(rules.Count(), 1);
    // One rule is left, so 0 is the only valid index; 1 was valid before the deletion.
    EXPECT_THROW(rules.Delete(1), ERulesListError);
    EXPECT_THROW(rules.Rules(-1), ERulesListError);
    EXPECT_THROW(rules.Add(nullptr), ERulesListError);
  }
  EXPECT_EQ(freed, 1);  // the list freed the rule it still held
  taken.reset();
  EXPECT_EQ(freed, 2);
}

}  // namespace
}  // namespace pakton
