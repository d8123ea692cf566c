/*
 * Decides what a tool does to an element and which element lies under the mouse, without changing
 * the layout. ToolAction returns an action for the caller to carry out; its choices come from the
 * flags in ElementInfo and a few elements treated by name.
 */
#include "editor/EditorTools.h"

#include "platform/Text.h"

namespace pakton {

namespace {

using enum TWindowElement;
using enum TToolActionKind;

TToolAction FontAction(TWindowElement element, bool ctrl) {
  if (!ElementInfo(element).Shows(efFont)) return {akMessage, kNoTextMessage};
  return {ctrl ? akTextColor : akFontDialog};
}

// The order matters: the background and the voice button are answered before the message for a
// transparent element is reached.
TToolAction ColorAction(TWindowElement element) {
  if (element == weBackground) return {akGradient};
  if (ElementInfo(element).Shows(efColor)) return {akColor};
  // The speaker's colour is carried but the stub tints it with the caption bar's.
  if (element == weVoiceButton) return {};
  return {akMessage, kTransparentMessage};
}

}  // namespace

TToolAction ToolAction(TEditorTool tool, TWindowElement element, bool ctrl) {
  switch (tool) {
    case TEditorTool::etPosition:
      if (IsMovable(element)) return {akSelect};
      return {element == weBackground ? akClearSelection : akNone};
    case TEditorTool::etFont: return FontAction(element, ctrl);
    case TEditorTool::etColor: return ColorAction(element);
    case TEditorTool::etCaption: return {HasCaption(element) ? akAskCaption : akNone};
  }
  return {};
}

TWindowElement ElementAt(const TSDFLayoutEx& layout, std::span<const TWindowElement> drawingOrder,
                         TPoint windowPoint) {
  if (windowPoint.Y < kDesignWindow.CaptionHeight) return weCaptionBar;
  const TPoint point{windowPoint.X, windowPoint.Y - kDesignWindow.CaptionHeight};
  // The walk runs from the last drawn element, which lies on top, to the first.
  for (auto element = drawingOrder.rbegin(); element != drawingOrder.rend(); ++element) {
    const TRect r = DesignBounds(layout, *element);
    // Right and bottom edges are outside: Left 17 and Width 361 take x from 17 to 377.
    if (IsMovable(*element) && point.X >= r.Left && point.X < r.Left + r.Width && point.Y >= r.Top &&
        point.Y < r.Top + r.Height)
      return *element;
  }
  return weBackground;
}

bool IsMovable(TWindowElement element) { return ElementInfo(element).Shows(efBounds); }

bool KeptInside(TWindowElement element) { return IsMovable(element) && element != weLogo; }

bool HasCaption(TWindowElement element) {
  return element == weCaptionBar || ElementInfo(element).Shows(efText);
}

bool CaptionRequired(TWindowElement element) { return element == weCaptionBar || element == weStatusLine; }

bool HasAddress(TWindowElement element) {
  return element == weCaptionBar || ElementInfo(element).Shows(efAddress);
}

bool IsAllowedAddress(std::string_view address) {
  if (address.empty()) return true;
  for (const std::string_view scheme : {"http://", "https://", "mailto:"})
    if (StartsWithAscii(address, scheme))
      return address.size() > scheme.size() && address.find_first_of(" \t\r\n") == std::string_view::npos;
  return false;
}

}  // namespace pakton
