#pragma once
// Small text operations on passwords. Characters are counted as the user sees them
// (Unicode code points), never as bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace pakton {

// Removes every "-", so a grouped password and its plain form give the same key.
std::string StripDashes(std::string_view text);

// Inserts separator after every `every` characters, never after the last one.
// every < 1 inserts nothing.
std::string GroupWithSeparator(std::string_view text, std::string_view separator, int every);

// The first `count` characters of text.
std::string CutToCharacters(std::string_view text, size_t count);

}  // namespace pakton
