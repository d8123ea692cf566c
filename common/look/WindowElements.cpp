/*
 * Links each element of the stub window to its fields in the layout record through one constant
 * table of member pointers. ElementInfo picks a row by the enum's value, which a compile-time
 * check makes reliable. DesignBounds and SetDesignBounds apply a row's pointers to a given record
 * and work in unscaled design coordinates. ElementBounds bypasses the table and picks the already
 * scaled rectangle out of a TWindowLook with a switch, so giving an element bounds in the stub
 * means changing both the table and the switch.
 */
#include "look/WindowElements.h"

namespace pakton {

namespace {

using L = TSDFLayoutEx;
using enum TWindowElement;

// A row holds pointers to members, not values, so it serves any layout record. Pointers left out
// stay null, and Fields() works out from them what the record keeps, while Shown is written by
// hand. The two can differ: weUserLabel has Shown 0, yet its Fields() is efBounds | efFont |
// efText, 1 + 2 + 8 = 11. Fields() looks only at Top to decide on efBounds, so a row must set all
// four bounds pointers or none. SecondColor has no kind of its own and has to be tested as a
// pointer.
constexpr std::array<TElementInfo, kWindowElementCount> kElements{{
    // The caption text and its address come from the package or the theme, not the layout.
    {.Element = weCaptionBar, .Name = "lblCaption", .Shown = efFont | efColor,
     .Font = &L::lblCaptionText, .Color = &L::lblCaptionBack, .SecondColor = &L::lblCaptionBackText},
    {.Element = weLogo, .Name = "theLogo", .Shown = efBounds,
     .Top = &L::imgTop, .Left = &L::imgLeft, .Height = &L::imgHeight, .Width = &L::imgWidth},
    {.Element = wePasswordLabel, .Name = "lblLabelPasswort", .Shown = efBounds | efFont | efText,
     .Top = &L::lblLabelPasswortTop, .Left = &L::lblLabelPasswortLeft,
     .Height = &L::lblLabelPasswortHeight, .Width = &L::lblLabelPasswortWidth,
     .Font = &L::lblLabelPasswortTextColor, .Text = &L::lblLabelPasswortText},
    {.Element = weUserLabel, .Name = "lbllabelNutzerkennung", .Shown = 0,
     .Top = &L::lbllabelNutzerkennungTop, .Left = &L::lbllabelNutzerkennungLeft,
     .Height = &L::lbllabelNutzerkennungHeight, .Width = &L::lbllabelNutzerkennungWidth,
     .Font = &L::lbllabelNutzerkennungTextColor, .Text = &L::lbllabelNutzerkennungText},
    {.Element = wePasswordField, .Name = "edtPasswort", .Shown = efBounds | efFont | efColor,
     .Top = &L::editPasswortTop, .Left = &L::editPasswortLeft, .Height = &L::editPasswortHeight,
     .Width = &L::editPasswortWidth, .Font = &L::editPasswortFontColor, .Color = &L::editPasswortColor},
    {.Element = weUserField, .Name = "edtNutzerkennung", .Shown = 0,
     .Top = &L::editNutzerkennungTop, .Left = &L::editNutzerkennungLeft,
     .Height = &L::editNutzerkennungHeight, .Width = &L::editNutzerkennungWidth,
     .Font = &L::editNutzerkennungFontColor, .Color = &L::editNutzerkennungColor},
    {.Element = wePathLabel, .Name = "lblLabelPath", .Shown = efBounds | efFont | efText,
     .Top = &L::lblLabelPathTop, .Left = &L::lblLabelPathLeft, .Height = &L::lblLabelPathHeight,
     .Width = &L::lblLabelPathWidth, .Font = &L::lblLabelPathTextColor, .Text = &L::lblLabelPathText},
    {.Element = wePathField, .Name = "edtTargetPath", .Shown = efBounds | efFont | efColor,
     .Top = &L::editPathTop, .Left = &L::editPathLeft, .Height = &L::editPathHeight,
     .Width = &L::editPathWidth, .Font = &L::editPathFontColor, .Color = &L::editPathColor},
    {.Element = weStatusLine, .Name = "lblHint", .Shown = efBounds | efFont | efText,
     .Top = &L::lblHintTop, .Left = &L::lblHintLeft, .Height = &L::lblHintHeight,
     .Width = &L::lblHintWidth, .Font = &L::lblHintColor, .Text = &L::lblHintText},
    {.Element = weBackground, .Name = "GradientPanel1", .Shown = efColor,
     .Color = &L::GradientPanelStart, .SecondColor = &L::GradientPanelEnde},
    {.Element = weInfoBox, .Name = "redtWerbung", .Shown = efBounds | efColor,
     .Top = &L::RicheditTop, .Left = &L::RicheditLeft, .Height = &L::RicheditHeight,
     .Width = &L::RicheditWidth, .Color = &L::RicheditBack},
    {.Element = weProgress, .Name = "ProgressBar", .Shown = efBounds | efColor,
     .Top = &L::ProgressTop, .Left = &L::ProgressLeft, .Height = &L::ProgressHeight,
     .Width = &L::ProgressWidth, .Color = &L::ProgressColor},
    {.Element = wePathButton, .Name = "btnPath", .Shown = efBounds | efFont | efColor | efText,
     .Top = &L::btnPathTop, .Left = &L::btnPathLeft, .Height = &L::btnPathHeight,
     .Width = &L::btnPathWidth, .Font = &L::btnPathTextColor, .Color = &L::btnPathColor,
     .Text = &L::btnPathText},
    {.Element = weWebLink, .Name = "lblHelpLink", .Shown = efBounds | efFont | efText | efAddress,
     .Top = &L::lblHelpLinkTop, .Left = &L::lblHelpLinkLeft, .Height = &L::lblHelpLinkHeight,
     .Width = &L::lblHelpLinkWidth, .Font = &L::lblHelpLinkTextColor, .Text = &L::lblHelpLinkText,
     .Address = &L::lblHelpLinkLink},
    {.Element = weOKButton, .Name = "btnOK", .Shown = efBounds | efFont | efColor | efText,
     .Top = &L::btnOKTop, .Left = &L::btnOKLeft, .Height = &L::btnOKHeight, .Width = &L::btnOKWidth,
     .Font = &L::btnOKTextColor, .Color = &L::btnOKColor, .Text = &L::btnOKText},
    {.Element = weCancelButton, .Name = "btnAbbruch", .Shown = efBounds | efFont | efColor | efText,
     .Top = &L::btnAbbruchTop, .Left = &L::btnAbbruchLeft, .Height = &L::btnAbbruchHeight,
     .Width = &L::btnAbbruchWidth, .Font = &L::btnAbbruchTextColor, .Color = &L::btnAbbruchColor,
     .Text = &L::btnAbbruchText},
    {.Element = wePasswordButton, .Name = "btnPwd", .Shown = efBounds | efFont | efColor | efText,
     .Top = &L::btnPwdTop, .Left = &L::btnPwdLeft, .Height = &L::btnPwdHeight,
     .Width = &L::btnPwdWidth, .Font = &L::btnPwdTextColor, .Color = &L::btnPwdColor,
     .Text = &L::btnPwdText},
    {.Element = weImportButton, .Name = "btnImport", .Shown = efBounds | efFont | efColor | efText,
     .Top = &L::btnImportTop, .Left = &L::btnImportLeft, .Height = &L::btnImportHeight,
     .Width = &L::btnImportWidth, .Font = &L::btnImportTextColor, .Color = &L::btnImportColor,
     .Text = &L::btnImportText},
    // Its colour is carried, not used: the speaker takes the caption bar's.
    {.Element = weVoiceButton, .Name = "btnWave", .Shown = efBounds,
     .Top = &L::btnWaveTop, .Left = &L::btnWaveLeft, .Height = &L::btnWaveHeight,
     .Width = &L::btnWaveWidth, .Color = &L::btnWaveColor},
}};

// Rows are found by position, so a swapped row would silently hand out another element's fields. A
// row missing at the end is caught too: its default Element is 0, weCaptionBar, which does not
// equal its index 18.
constexpr bool InElementOrder() {
  for (size_t i = 0; i < kElements.size(); ++i)
    if (static_cast<size_t>(kElements[i].Element) != i) return false;
  return true;
}
// Covers only the rows the array has. kWindowElementCount is a separate number, so a new
// enumerator needs both a higher count and a row of its own; otherwise ElementInfo would index
// past the end for it.
static_assert(InElementOrder(), "the table is indexed by TWindowElement");

}  // namespace

// The table is static and constant, so the reference stays valid as long as the program runs.
const std::array<TElementInfo, kWindowElementCount>& WindowElements() { return kElements; }

// The index is not range-checked: element must be one of the enumerators, not a number cast from
// elsewhere.
const TElementInfo& ElementInfo(TWindowElement element) {
  return kElements[static_cast<size_t>(element)];
}

TRect DesignBounds(const TSDFLayoutEx& layout, TWindowElement element) {
  const TElementInfo& info = ElementInfo(element);
  // Must come before the pointers are used, since applying a null member pointer is undefined.
  // Only weCaptionBar and weBackground leave here. The test is Has, not Shows, so weUserLabel and
  // weUserField still yield their bounds although the stub shows neither.
  if (!info.Has(efBounds)) return {};
  // TRect is ordered Left, Top, Width, Height, while the table lists Top, Left, Height, Width; the
  // braces follow TRect.
  return {layout.*info.Left, layout.*info.Top, layout.*info.Width, layout.*info.Height};
}

// Stores the four numbers as given, without scaling or clamping, so bounds must already be in
// design coordinates. A rectangle taken from ElementBounds is scaled to the screen and does not
// belong here.
void SetDesignBounds(TSDFLayoutEx& layout, TWindowElement element, const TRect& bounds) {
  const TElementInfo& info = ElementInfo(element);
  if (!info.Has(efBounds)) return;
  layout.*info.Left = bounds.Left;
  layout.*info.Top = bounds.Top;
  layout.*info.Width = bounds.Width;
  layout.*info.Height = bounds.Height;
}

// The cases are the 15 elements whose Shown contains efBounds. Logo, Info, Progress and Wave are
// bare rectangles in the look; the others sit inside a label, edit or button look.
TRect ElementBounds(const TWindowLook& look, TWindowElement element) {
  switch (element) {
    case weLogo: return look.Logo;
    case wePasswordLabel: return look.PasswordLabel.Bounds;
    case wePasswordField: return look.Password.Bounds;
    case wePathLabel: return look.PathLabel.Bounds;
    case wePathField: return look.Path.Bounds;
    case weStatusLine: return look.StatusLine.Bounds;
    case weInfoBox: return look.Info;
    case weProgress: return look.Progress;
    case wePathButton: return look.PathButton.Bounds;
    case weWebLink: return look.HelpLink.Bounds;
    case weOKButton: return look.OK.Bounds;
    case weCancelButton: return look.Cancel.Bounds;
    case wePasswordButton: return look.PasswordButton.Bounds;
    case weImportButton: return look.Import.Bounds;
    case weVoiceButton: return look.Wave;
    // Reached by weCaptionBar, weUserLabel, weUserField and weBackground. Because of this default
    // a compiler has no reason to warn about a forgotten case: a new element would just get an
    // empty rectangle.
    default: return {};
  }
}

}  // namespace pakton
