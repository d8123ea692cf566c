#pragma once
// A generated password for the page's fields and list, or the reason why none can be made.
// It always fits the 100-character field with its separators, so the field never cuts it.

#include <string>

#include "creator/CreatorSettings.h"

namespace pakton {

inline constexpr int kPasswordFieldLength = 100;

struct TPasswordProposal {
  std::string Password;
  std::string Message;  // for the window to show; empty when a password was made
};

// The settings the generator runs with: the own set cleaned, the length cut so that the
// grouped password fits the field. Separators give way before the minimum length does.
TGeneratorSettings FittedGeneratorSettings(const TGeneratorSettings& settings);

TPasswordProposal ProposePassword(const TGeneratorSettings& settings);

}  // namespace pakton
