#pragma once
// A short German explanation of each message table entry, for the messages page.

#include <string_view>

namespace pakton {

// Entry index 0..50; empty outside.
std::string_view MessageExplanation(int index);

}  // namespace pakton
