#pragma once
// The elements of the stub window and the layout fields behind each. The stub's look and the
// theme editor's mock-up both read this one table, so they cannot disagree about which field
// belongs to which element or which of them the stub shows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "documents/UlayoutEx.h"
#include "look/WindowLook.h"

namespace pakton {

// In the order of their fields in the layout record.
enum class TWindowElement : uint8_t {
  weCaptionBar,
  weLogo,
  wePasswordLabel,
  weUserLabel,
  wePasswordField,
  weUserField,
  wePathLabel,
  wePathField,
  weStatusLine,
  weBackground,
  weInfoBox,
  weProgress,
  wePathButton,
  weWebLink,
  weOKButton,
  weCancelButton,
  wePasswordButton,
  weImportButton,
  weVoiceButton,
};
inline constexpr size_t kWindowElementCount = 19;

// The kinds of layout field an element can have; a set of kinds is their bitwise or.
enum TElementField : uint8_t {
  efBounds = 1 << 0,
  efFont = 1 << 1,
  efColor = 1 << 2,
  efText = 1 << 3,
  efAddress = 1 << 4,
};

template <class T>
using TLayoutField = T TSDFLayoutEx::*;

// Where an element's fields sit in the layout record; null for a field it does not have.
struct TElementInfo {
  TWindowElement Element;
  std::string_view Name;  // the control's name in the stub window
  uint8_t Shown = 0;      // the kinds the stub applies; the others are carried for the editor
  TLayoutField<TPackedInt32> Top = nullptr, Left = nullptr, Height = nullptr, Width = nullptr;
  TLayoutField<TSDFFont> Font = nullptr;
  TLayoutField<TPackedColor> Color = nullptr;
  // The caption bar's text colour, or the background gradient's end colour.
  TLayoutField<TPackedColor> SecondColor = nullptr;
  TLayoutField<TTextInfo> Text = nullptr;
  TLayoutField<TTextInfo> Address = nullptr;

  // The kinds of field the layout keeps for the element.
  constexpr uint8_t Fields() const {
    return (Top ? efBounds : 0) | (Font ? efFont : 0) | (Color ? efColor : 0) |
           (Text ? efText : 0) | (Address ? efAddress : 0);
  }
  constexpr bool Has(TElementField kind) const { return (Fields() & kind) != 0; }
  constexpr bool Shows(TElementField kind) const { return (Shown & kind) != 0; }
};

// Every element, indexed by TWindowElement.
const std::array<TElementInfo, kWindowElementCount>& WindowElements();
const TElementInfo& ElementInfo(TWindowElement element);

// An element's bounds as the layout keeps them, at the design resolution; zero for an
// element without bounds, which SetDesignBounds leaves alone.
TRect DesignBounds(const TSDFLayoutEx& layout, TWindowElement element);
void SetDesignBounds(TSDFLayoutEx& layout, TWindowElement element, const TRect& bounds);

// Where look places an element whose bounds the stub shows; zero for the others.
TRect ElementBounds(const TWindowLook& look, TWindowElement element);

}  // namespace pakton
