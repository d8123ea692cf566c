#pragma once
// The layout of a new theme in the editor: the mock-up as designed.

#include "documents/UlayoutEx.h"

namespace pakton {

// Positions, sizes, colours, fonts and captions of the editor's new theme; the user
// identifier group empty, the message table empty (every entry its default).
TSDFLayoutEx EditorDefaultLayout();

}  // namespace pakton
