#pragma once
// ApplyLayout without a toolkit: what a layout record makes of the stub window at the
// screen's resolution, and the window texts taken from its message table.

#include <functional>
#include <string>

#include "look/WindowLook.h"
#include "documents/UlayoutEx.h"

namespace pakton {

// The look of the window for layout at dpi dots per inch (96 is the design resolution).
TWindowLook ApplyLayout(const TSDFLayoutEx& layout, double dpi);

// The message text of index (0..50): the stored entry or its default; empty outside.
std::string GetLang(const TSDFLayoutEx& layout, int index);

// The window texts taken from the message table as stored, without defaults: an empty
// entry leaves its control without a hint (and an empty entry 0 the window without a title).
struct TWindowTexts {
  std::string Title;
  std::string PasswordHint, ShowPasswordHint, FolderButtonHint, TargetFolderHint;
  std::string VoiceNoteHint, OKHint, CancelHint, WebLinkHint, ImportHint;
  std::string FolderDialogTitle, KeyFileDialogTitle, KeyFileDialogFilter;
};
TWindowTexts ApplyMessageTable(const TSDFLayoutEx& layout);

}  // namespace pakton
