#pragma once
// What the tools of the layout page do with the element under the mouse. The element table
// says which fields the stub shows; a tool offers only edits of those. A font for an element
// without text and a colour for a transparent element are answered with a message; other
// edits the stub would not show are not offered.

#include <span>
#include <string_view>

#include "editor/StretchGeometry.h"
#include "look/WindowElements.h"

namespace pakton {

enum class TEditorTool { etPosition, etFont, etColor, etCaption };

enum class TMouseButton { mbLeft, mbRight };

enum class TToolActionKind {
  akNone,
  akSelect,      // the selection frame takes the element
  akClearSelection,
  akFontDialog,  // the font dialog, preset with the element's font
  akTextColor,   // the text colour becomes the colour of the button used
  akColor,       // the element colour becomes the colour of the button used
  akGradient,    // start colour from the button used, end colour from the other
  akAskCaption,  // the caption question (and for an element with an address, its address)
  akMessage,     // Message is shown
};

struct TToolAction {
  TToolActionKind Kind = TToolActionKind::akNone;
  std::string_view Message;
  bool operator==(const TToolAction&) const = default;
};

inline constexpr std::string_view kNoTextMessage = "Dieses Elemente besitzt keinen Text!";
inline constexpr std::string_view kTransparentMessage = "Dieses Element ist transparent!";

// The action of tool on element; ctrl held down makes the font tool set the text colour.
TToolAction ToolAction(TEditorTool tool, TWindowElement element, bool ctrl);

// The element under a point of the window (caption bar at its top, the panel below): the
// last element in drawing order whose rectangle holds the point; the caption bar above the
// panel; the background where no element lies.
TWindowElement ElementAt(const TSDFLayoutEx& layout, std::span<const TWindowElement> drawingOrder,
                         TPoint windowPoint);

// Elements the selection frame can take (those with bounds the stub shows).
bool IsMovable(TWindowElement element);
// Every movable element but the logo stays inside the mock-up.
bool KeptInside(TWindowElement element);

// Elements whose caption the stub shows, and the caption bar's text.
bool HasCaption(TWindowElement element);
// The caption bar and the status line must not be left without a caption.
bool CaptionRequired(TWindowElement element);
// The web link and the caption bar carry an address.
bool HasAddress(TWindowElement element);

// Shown in the mock-up in place of an empty label caption, so it can still be clicked;
// never stored.
inline constexpr std::string_view kEmptyCaptionPlaceholder = "<leer> transparent";

// An address the web link or the caption bar may open: empty (none), or beginning with
// "http://", "https://" or "mailto:" (letter case ignored) and followed by something.
bool IsAllowedAddress(std::string_view address);

}  // namespace pakton
