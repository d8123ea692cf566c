#pragma once
// Validation rules for passwords. The system ships no concrete rule; applications derive
// their own and collect them in a list that owns them.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/Errors.h"

namespace pakton {

class ERulesListError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

class TSUPasswordRule {
public:
  virtual ~TSUPasswordRule() = default;
  virtual bool Validate(std::string_view password) const = 0;
};

class TSUPasswordRulesList {
public:
  // Appends and takes ownership; returns the index.
  int Add(std::unique_ptr<TSUPasswordRule> rule);
  void Add(std::vector<std::unique_ptr<TSUPasswordRule>> rules);
  // Removes without freeing: ownership goes back to the caller.
  std::unique_ptr<TSUPasswordRule> Delete(int index);

  int Count() const { return static_cast<int>(FList.size()); }
  TSUPasswordRule& Rules(int index) const;

  // True when every rule accepts, checked in list order up to the first refusal.
  bool Validate(std::string_view password) const;

private:
  size_t CheckedIndex(int index) const;

  std::vector<std::unique_ptr<TSUPasswordRule>> FList;
};

}  // namespace pakton
