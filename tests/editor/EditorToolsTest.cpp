// What each tool does with each element: the stub's shown fields decide; a font for an
// element without text and a colour for a transparent one are answered with a message.

#include <gtest/gtest.h>

#include <array>
#include <map>

#include "editor/EditorDefaults.h"
#include "editor/EditorTools.h"
#include "look/LayoutLook.h"

namespace pakton {
namespace {

using enum TWindowElement;
using enum TToolActionKind;

// Expected results shared by the table's rows. kNone is a default-constructed action and stands
// for a tool that does nothing with the element.
constexpr TToolAction kDialog{akFontDialog}, kTextColor{akTextColor}, kColor{akColor}, kNone{};
// A message action carries its text too, so comparing whole actions also tells the two refusals
// apart: no text to set a font for, and no background to colour.
constexpr TToolAction kNoText{akMessage, kNoTextMessage}, kTransparent{akMessage, kTransparentMessage};

// The expected answers for one element. Font and CtrlFont are the font tool without and with Ctrl;
// the other columns have one entry each, since the loop below asks for colour and caption without
// Ctrl and wants the same position answer either way.
struct TRow {
  TWindowElement Element;
  TToolAction Font, CtrlFont, Color, Caption, Position;
};

// One row per element of the window; the user identifier is carried but never shown.
const std::array<TRow, kWindowElementCount> kTable{{
    {weCaptionBar, kDialog, kTextColor, kColor, {akAskCaption}, kNone},
    {weLogo, kNoText, kNoText, kTransparent, kNone, {akSelect}},
    {wePasswordLabel, kDialog, kTextColor, kTransparent, {akAskCaption}, {akSelect}},
    {weUserLabel, kNoText, kNoText, kTransparent, kNone, kNone},
    {wePasswordField, kDialog, kTextColor, kColor, kNone, {akSelect}},
    {weUserField, kNoText, kNoText, kTransparent, kNone, kNone},
    {wePathLabel, kDialog, kTextColor, kTransparent, {akAskCaption}, {akSelect}},
    {wePathField, kDialog, kTextColor, kColor, kNone, {akSelect}},
    {weStatusLine, kDialog, kTextColor, kTransparent, {akAskCaption}, {akSelect}},
    {weBackground, kNoText, kNoText, {akGradient}, kNone, {akClearSelection}},
    {weInfoBox, kNoText, kNoText, kColor, kNone, {akSelect}},
    {weProgress, kNoText, kNoText, kColor, kNone, {akSelect}},
    {wePathButton, kDialog, kTextColor, kColor, {akAskCaption}, {akSelect}},
    {weWebLink, kDialog, kTextColor, kTransparent, {akAskCaption}, {akSelect}},
    {weOKButton, kDialog, kTextColor, kColor, {akAskCaption}, {akSelect}},
    {weCancelButton, kDialog, kTextColor, kColor, {akAskCaption}, {akSelect}},
    {wePasswordButton, kDialog, kTextColor, kColor, {akAskCaption}, {akSelect}},
    {weImportButton, kDialog, kTextColor, kColor, {akAskCaption}, {akSelect}},
    // The stub tints the speaker with the caption bar's colour: its own is not offered.
    {weVoiceButton, kNoText, kNoText, kNone, kNone, {akSelect}},
}};

// Rows share the same source lines, so the element's name goes into each failure message to tell
// which one is wrong. The table has kWindowElementCount entries; a new element needs a row of its
// own here.
TEST(EditorTools, EachToolOnEachElement) {
  for (const TRow& row : kTable) {
    const std::string name(ElementInfo(row.Element).Name);
    EXPECT_EQ(ToolAction(TEditorTool::etFont, row.Element, false), row.Font) << name;
    EXPECT_EQ(ToolAction(TEditorTool::etFont, row.Element, true), row.CtrlFont) << name;
    EXPECT_EQ(ToolAction(TEditorTool::etColor, row.Element, false), row.Color) << name;
    EXPECT_EQ(ToolAction(TEditorTool::etCaption, row.Element, false), row.Caption) << name;
    EXPECT_EQ(ToolAction(TEditorTool::etPosition, row.Element, false), row.Position) << name;
    // Ctrl must not change what the position tool does: it has to select here as well, since
    // adding to a selection is done with Ctrl held.
    EXPECT_EQ(ToolAction(TEditorTool::etPosition, row.Element, true), row.Position) << name;
  }
}

TEST(EditorTools, CaptionsAndAddresses) {
  // Both answers are collected for all the listed elements before anything is checked. A count of
  // two together with two named elements then fixes the exact set, so an element that wrongly
  // gains a required caption or an address fails the test although it is not named.
  std::map<TWindowElement, bool> required, address;
  for (const TElementInfo& info : WindowElements()) {
    required[info.Element] = CaptionRequired(info.Element);
    address[info.Element] = HasAddress(info.Element);
  }
  EXPECT_EQ(std::count_if(required.begin(), required.end(), [](const auto& e) { return e.second; }), 2);
  EXPECT_TRUE(required[weCaptionBar] && required[weStatusLine]);
  EXPECT_EQ(std::count_if(address.begin(), address.end(), [](const auto& e) { return e.second; }), 2);
  EXPECT_TRUE(address[weCaptionBar] && address[weWebLink]);
  // The OK button is held within the window, while the logo and the caption bar are not subject to
  // that rule.
  EXPECT_TRUE(KeptInside(weOKButton));
  EXPECT_FALSE(KeptInside(weLogo));
  EXPECT_FALSE(KeptInside(weCaptionBar));
}

TEST(EditorTools, AllowedAddresses) {
  // An empty address is allowed and means none is set. The scheme is compared without regard to
  // case, and mail addresses count as well as web ones.
  for (const char* address : {"", "http://example.org", "https://example.org/a?b=c", "HTTPS://EXAMPLE.ORG",
                              "mailto:anna@example.org"})
    EXPECT_TRUE(IsAllowedAddress(address)) << address;
  // Refused are addresses without a scheme, with another scheme, or with a scheme and nothing
  // after it, and those with white space anywhere: inside, in front, or a line break at the end.
  for (const char* address : {"example.org", "www.example.org", "ftp://example.org", "file:///etc/passwd",
                              "javascript:alert(1)", "http://", "mailto:", "https://exa mple.org", " https://a.b",
                              "https://a.b\n"})
    EXPECT_FALSE(IsAllowedAddress(address)) << address;
}

TEST(EditorTools, ThePointerFindsTheTopmostElement) {
  TSDFLayoutEx layout = EditorDefaultLayout();
  // The order runs from the bottom to the top, so where elements overlap the later one is found.
  // The caption bar is not in the list and must be found all the same.
  const std::array order{weBackground, weLogo, weOKButton, weInfoBox};
  // Points are given in window coordinates, element bounds from below the caption bar. The
  // caption's height is therefore added to each y that is meant for an element.
  const int caption = kDesignWindow.CaptionHeight;
  EXPECT_EQ(ElementAt(layout, order, {300, 5}), weCaptionBar);
  EXPECT_EQ(ElementAt(layout, order, {500, caption + 250}), weOKButton);  // OK: 456, 236, 193 x 73
  // The left and top edges belong to the element: x 456 still hits the button, and x 455 in the
  // next check falls through to the background.
  EXPECT_EQ(ElementAt(layout, order, {456, caption + 236}), weOKButton);
  EXPECT_EQ(ElementAt(layout, order, {455, caption + 236}), weBackground);
  EXPECT_EQ(ElementAt(layout, order, {30, caption + 40}), weBackground);  // not in this order
  // The button now covers exactly the info box, so both contain the next point and only their
  // place in the order decides.
  SetDesignBounds(layout, weOKButton, DesignBounds(layout, weInfoBox));
  EXPECT_EQ(ElementAt(layout, order, {30, caption + 240}), weInfoBox);  // drawn later, on top
}

// The editor's new theme as the stub shows it: nothing outside the window, text in the
// sizes it was designed with (13 and 16 pixels at 96 dots per inch).
TEST(EditorDefaults, ANewThemeFitsTheWindowAndKeepsItsTextSizes) {
  const TSDFLayoutEx layout = EditorDefaultLayout();
  for (const TElementInfo& info : WindowElements()) {
    // Elements whose bounds are not shown have no rectangle to test and are skipped.
    if (!info.Shows(efBounds)) continue;
    const TRect r = DesignBounds(layout, info.Element);
    EXPECT_GT(r.Width, 0) << info.Name;
    EXPECT_GT(r.Height, 0) << info.Name;
    EXPECT_GE(r.Left, 0) << info.Name;
    EXPECT_GE(r.Top, 0) << info.Name;
    EXPECT_LE(r.Left + r.Width, kDesignWindow.Width) << info.Name;
    // Tops are counted from below the caption bar, so the caption's height is taken off the room
    // available. An element may touch the right and bottom edges but not pass them.
    EXPECT_LE(r.Top + r.Height, kDesignWindow.Height - kDesignWindow.CaptionHeight) << info.Name;
  }
  // At the design resolution nothing is scaled, so sizes in the look are the designed pixels.
  const TWindowLook look = ApplyLayout(layout, kDesignDpi);
  EXPECT_EQ(look.Password.Font.Size, 13);
  EXPECT_EQ(look.PasswordLabel.Font.Size, 16);
  EXPECT_EQ(look.CaptionFont, (TFontLook{.Color = 0xFFFFFF, .Face = "Tahoma", .Size = 13, .Bold = true}));
  // Colours are stored as blue, green, red from the high byte down: 0x5EAA95 is red 0x95, green
  // 0xAA, blue 0x5E.
  EXPECT_EQ(look.OK.BackColor, 0x5EAA95u);
  EXPECT_EQ(look.GradientStart, 0xAB825Du);
  EXPECT_FALSE(look.MarqueeMode);  // no control words: "NODOT"
  EXPECT_EQ(layout.editNutzerkennungFontColor.Color, layout.editPasswortFontColor.Color);
}

}  // namespace
}  // namespace pakton
