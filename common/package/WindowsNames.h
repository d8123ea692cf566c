#pragma once
// File names Windows cannot hold: device names (CON, aux.txt, COM1.log), a trailing dot or
// blank, the characters < > : " | ? * and control characters. Such a component is
// written with those parts replaced by "_", so the file still lands and can be listed.

#include <string>
#include <string_view>

namespace pakton {

// The component as Windows can hold it; unchanged when it already can.
std::u32string WindowsSafeComponent(std::u32string_view component);

}  // namespace pakton
