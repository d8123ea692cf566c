/*
 * Builds the layout a new theme starts with, as one TSDFLayoutEx filled field by field. The
 * helpers reach an element's fields through the member pointers in its ElementInfo, so a caption,
 * font or button colour needs only the element's name. Positions go through SetDesignBounds. The
 * last assignments copy fonts set further up, so they have to stay at the end.
 */
#include "editor/EditorDefaults.h"

#include <string_view>

#include "look/WindowElements.h"

namespace pakton {

namespace {

using enum TWindowElement;

constexpr std::string_view kFace = "Tahoma";
// 13 and 16 pixels at 96 dots per inch.
constexpr int kNormalPoints = 10;
// A point is 1/72 inch: 10 points give 10 * 96 / 72 = 13.3 pixels, 12 points give 16.
constexpr int kLargePoints = 12;

// Blue is the high byte and red the low one: 0xFF0000 is blue, and 0x89684A has red 0x4A, green
// 0x68 and blue 0x89.
constexpr TColor kCaptionBack = 0x89684A;
constexpr TColor kBackground = 0xAB825D;
constexpr TColor kLabelText = 0xF1E7DA;
constexpr TColor kButton = 0x5EAA95;
constexpr TColor kProgress = 0x76D5BB;
constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kNavy = 0x800000;
constexpr TColor kBlue = 0xFF0000;

TSDFFont Font(TColor color, int points, bool bold) {
  TSDFFont font;
  font.Color = color;
  font.Name.SetText(kFace);
  font.size = points;
  font.Bold = bold ? 1 : 0;
  return font;
}

void Place(TSDFLayoutEx& layout, TWindowElement element, int left, int top, int width, int height) {
  SetDesignBounds(layout, element, {left, top, width, height});
}

// The element must have both a text and a font field, as both member pointers are followed without
// a check.
void Label(TSDFLayoutEx& layout, TWindowElement element, std::string_view text, const TSDFFont& font) {
  const TElementInfo& info = ElementInfo(element);
  (layout.*info.Text).SetText(text);
  layout.*info.Font = font;
}

void Button(TSDFLayoutEx& layout, TWindowElement element, std::string_view text, bool bold) {
  Label(layout, element, text, Font(kWhite, kNormalPoints, bold));
  layout.*ElementInfo(element).Color = kButton;
}

}  // namespace

TSDFLayoutEx EditorDefaultLayout() {
  TSDFLayoutEx l;
  l.Template = tmplNormal;
  l.lblCaptionBack = kCaptionBack;
  l.lblCaptionBackText = kWhite;
  l.lblCaptionText = Font(kWhite, kNormalPoints, true);
  // Both ends of the gradient get the same colour, so the panel starts out plain.
  l.GradientPanelStart = kBackground;
  l.GradientPanelEnde = kBackground;
  Place(l, weLogo, 456, 8, 193, 169);

  Label(l, wePasswordLabel, "Passworteingabe", Font(kLabelText, kLargePoints, true));
  Place(l, wePasswordLabel, 16, 24, 233, 25);
  l.editPasswortColor = kWhite;
  l.editPasswortFontColor = Font(kNavy, kNormalPoints, false);
  Place(l, wePasswordField, 17, 60, 361, 25);
  Label(l, wePathLabel, "Zielverzeichnis", Font(kLabelText, kLargePoints, true));
  Place(l, wePathLabel, 17, 107, 233, 16);
  l.editPathColor = kWhite;
  l.editPathFontColor = Font(kNavy, kNormalPoints, false);
  Place(l, wePathField, 16, 144, 362, 24);
  Label(l, weStatusLine, "Hinweise:", Font(kLabelText, kNormalPoints, false));
  Place(l, weStatusLine, 16, 180, 401, 25);
  Label(l, weWebLink, "Hier erfahren Sie mehr", Font(kBlue, kLargePoints, true));
  Place(l, weWebLink, 16, 208, 322, 25);

  // The small buttons end at x = 417, like the status line and the info box: 336 + 81 = 384 + 33 =
  // 16 + 401.
  Button(l, weImportButton, "Import", false);
  Place(l, weImportButton, 336, 23, 81, 30);
  Button(l, wePasswordButton, "*", false);
  Place(l, wePasswordButton, 384, 60, 33, 26);
  Button(l, wePathButton, "...", false);
  Place(l, wePathButton, 384, 144, 33, 24);
  Button(l, weOKButton, "OK", true);
  Place(l, weOKButton, 456, 236, 193, 73);
  Button(l, weCancelButton, "Abbruch", true);
  Place(l, weCancelButton, 456, 314, 193, 73);

  l.ProgressColor = kProgress;
  Place(l, weProgress, 16, 370, 401, 17);
  l.RicheditBack = kWhite;
  Place(l, weInfoBox, 16, 236, 401, 125);
  l.btnWaveColor = kBackground;
  Place(l, weVoiceButton, 344, 174, 73, 57);

  // The user identifier is not shown: its group stays empty, its fonts follow the password's.
  l.editNutzerkennungColor = kWhite;
  l.lbllabelNutzerkennungTextColor = l.editPasswortFontColor;
  l.editNutzerkennungFontColor = l.editPasswortFontColor;
  // Two fonts carried but not used.
  l.lblNachricht = l.lblLabelPathTextColor;
  l.lblInternet = l.lblLabelPathTextColor;
  return l;
}

}  // namespace pakton
