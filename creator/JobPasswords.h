#pragma once
// The password a job carries: the list as comma text, or the one password of the fields, and
// back. A single password with a comma is quoted, so it returns as that one password; a list
// item with a blank, comma or quote comes back unchanged.

#include <string>
#include <vector>

namespace pakton {

// Empty when nothing is included; the list wins when it has entries.
std::string JobPasswordText(bool include, const std::string& field, const std::vector<std::string>& list);

struct TJobPasswords {
  std::string Field;              // both password fields; empty when a list is given
  std::vector<std::string> List;  // the password list; empty when the fields are used
  bool operator==(const TJobPasswords&) const = default;
};

// One part (split at commas) fills the fields as it stands; more parts are read as comma
// text, which gives the list, or the fields when it holds one quoted password.
TJobPasswords SplitJobPassword(const std::string& text);

}  // namespace pakton
