#pragma once
// ApplyLayout without a toolkit: what a layout record makes of the stub window at the
// screen's resolution, and the window texts taken from its message table.

#include <functional>
#include <string>

#include "StubLook.h"
#include "documents/UlayoutEx.h"

namespace pakton {

// The look of the window for layout at dpi dots per inch (96 is the design resolution).
TWindowLook ApplyLayout(const TSDFLayoutEx& layout, double dpi);

// The message text of index (0..50): the stored entry or its default; empty outside.
std::string GetLang(const TSDFLayoutEx& layout, int index);

}  // namespace pakton
