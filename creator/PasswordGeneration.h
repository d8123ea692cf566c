#pragma once
// One password from the generator settings: the own character set when there is one, else
// the chosen classes; grouped with "-" when the separator is on.

#include <string>

#include "creator/CreatorSettings.h"

namespace pakton {

std::string GeneratePassword(const TGeneratorSettings& settings);

// The own character set the settings tab proposes: safe to read out and type anywhere.
inline constexpr const char* kSuggestedCharacterSet = "0123456789QAYWSXEDCRFVTGBZHNMKUP";

}  // namespace pakton
