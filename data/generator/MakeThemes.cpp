// Makes the shipped themes: one ".tsd" theme file and one ".bmp" logo per theme, written
// into the folder named on the command line. The themes start from the defaults of a new
// theme and differ in their palette and logo; positions and texts stay as they are.
//   make_themes FOLDER

#include <exception>
#include <filesystem>
#include <iostream>
#include <tuple>
#include <utility>
#include <vector>

#include "Canvas.h"
#include "documents/USDFThemeEx.h"
#include "platform/Files.h"

namespace pakton::themes {

namespace {

// One theme's colours. The table in ShippedThemes fills this by position, and nearly all members
// have the same type, so reordering them here would still compile but silently swap colours.
struct TPalette {
  TRgb Caption, CaptionText;
  TRgb BackgroundTop, BackgroundBottom;
  TRgb Label, EditBack, EditText, InfoBack, Status, Link;
  TRgb Accent, AccentText;  // OK button and progress
  TRgb Button, ButtonText;  // the other buttons
  TRgb LogoTop, LogoBottom;
  TRgb Scenery[3];          // the logo's motif, light to dark
  TRgb LockBody, LockShackle;
};

using TScenery = void (*)(TCanvas&, const TPalette&);

// Name serves as the theme's title and as the stem of both file names, so it must be valid in a
// file name.
struct TShippedTheme {
  const char* Name;
  TPalette Palette;
  TScenery Scenery;
};

TColor ToColor(TRgb rgb) { return RGBColor(rgb.Red, rgb.Green, rgb.Blue); }

void SetFont(TSDFFont& font, TRgb color, bool bold) {
  font.Color = ToColor(color);
  font.Bold = bold ? 1 : 0;
}

// Sets a button's background and text together, so the pair of colours stays matched.
void SetButton(TPackedColor& back, TSDFFont& font, TRgb backColor, TRgb textColor, bool bold) {
  back = ToColor(backColor);
  SetFont(font, textColor, bold);
}

// Builds a theme from the defaults of TSDFThemeEx and overwrites only the palette-dependent
// fields, the name, the address text and a few font attributes. A layout field not set here keeps
// its default in each shipped theme.
TSDFThemeEx MakeTheme(const TShippedTheme& shipped) {
  const TPalette& p = shipped.Palette;
  TSDFThemeEx theme;
  theme.SetThemeName(shipped.Name);
  theme.SetUrlText("Velmora Pakton – Ihr verschlüsseltes Datenpaket");
  // Must be a reference: the assignments below have to land in the theme that is returned.
  TSDFLayoutEx& layout = theme.Layout();
  layout.lblCaptionBack = ToColor(p.Caption);
  layout.lblCaptionBackText = ToColor(p.CaptionText);
  SetFont(layout.lblCaptionText, p.CaptionText, true);
  layout.lblCaptionText.size = 10;
  SetFont(layout.lblLabelPasswortTextColor, p.Label, true);
  SetFont(layout.lbllabelNutzerkennungTextColor, p.Label, true);
  SetFont(layout.lblLabelPathTextColor, p.Label, true);
  SetFont(layout.lblHintColor, p.Status, false);
  SetFont(layout.lblHelpLinkTextColor, p.Link, false);
  layout.lblHelpLinkTextColor.Underline = 1;
  // The pairs hold pointers, so copying them in the loop still writes into the layout. The three
  // input fields thus share one look.
  for (auto [back, font] : {std::pair{&layout.editPasswortColor, &layout.editPasswortFontColor},
                            std::pair{&layout.editNutzerkennungColor, &layout.editNutzerkennungFontColor},
                            std::pair{&layout.editPathColor, &layout.editPathFontColor}}) {
    *back = ToColor(p.EditBack);
    SetFont(*font, p.EditText, false);
  }
  layout.GradientPanelStart = ToColor(p.BackgroundTop);
  layout.GradientPanelEnde = ToColor(p.BackgroundBottom);
  layout.RicheditBack = ToColor(p.InfoBack);
  layout.ProgressColor = ToColor(p.Accent);
  layout.btnWaveColor = ToColor(p.Accent);
  // The OK button takes the accent colour, like the progress display, to stand out from the
  // others.
  SetButton(layout.btnOKColor, layout.btnOKTextColor, p.Accent, p.AccentText, true);
  SetButton(layout.btnAbbruchColor, layout.btnAbbruchTextColor, p.Button, p.ButtonText, false);
  SetButton(layout.btnPathColor, layout.btnPathTextColor, p.Button, p.ButtonText, true);
  SetButton(layout.btnPwdColor, layout.btnPwdTextColor, p.Button, p.ButtonText, true);
  SetButton(layout.btnImportColor, layout.btnImportTextColor, p.Button, p.ButtonText, false);
  return theme;
}

// --- Logos ------------------------------------------------------------------------

// The padlock every logo carries, its shackle top at (centerX, top).
void DrawPadlock(TCanvas& canvas, const TPalette& p, int centerX, int top) {
  // Builds both parts of the lock, moved by (dx, dy), so the shadow and the lock have the same
  // outline. The shackle is the upper half of a ring 12 pixels thick plus two legs; the legs end
  // at y + 44, two pixels inside the body that begins at y + 42, so no gap shows.
  auto padlock = [&](int dx, int dy) {
    const int x = centerX + dx;
    const int y = top + dy;
    const TShape shackle = Union({Without(Without(Circle(x, y + 32, 32), Circle(x, y + 32, 20)),
                                          Rect(x - 40, y + 32, x + 40, y + 80)),
                                  Rect(x - 32, y + 32, x - 20, y + 44), Rect(x + 20, y + 32, x + 32, y + 44)});
    const TShape body = RoundedRect(x - 44, y + 42, x + 44, y + 108, 12);
    return std::pair{shackle, body};
  };
  const auto [shadowShackle, shadowBody] = padlock(4, 5);
  // Filled as one union, because two separate translucent fills would darken the overlap of legs
  // and body twice.
  canvas.Fill(Union({shadowShackle, shadowBody}), {0, 0, 0}, 60);
  const auto [shackle, body] = padlock(0, 0);
  canvas.Fill(shackle, p.LockShackle);
  canvas.Fill(body, p.LockBody);
  // The round hole and the slot overlap from top + 70 to top + 77 and form one keyhole, painted in
  // the shackle's colour over the body.
  const TShape keyhole = Union({Circle(centerX, top + 68, 9), RoundedRect(centerX - 5, top + 70, centerX + 5, top + 94, 3)});
  canvas.Fill(keyhole, p.LockShackle);
}

// Three translucent discs around one centre, largest first, so the tint deepens inwards. In the
// middle about 49 % of the gradient remains: (215/255) * (205/255) * (185/255). The largest disc
// reaches above the picture, which is harmless since Fill visits only existing pixels.
void DrawRings(TCanvas& canvas, const TPalette& p) {
  canvas.Fill(Circle(192, 88, 150), p.Scenery[0], 40);
  canvas.Fill(Circle(192, 88, 110), p.Scenery[1], 50);
  canvas.Fill(Circle(192, 88, 72), p.Scenery[2], 70);
  DrawPadlock(canvas, p, 192, 30);
}

void DrawWaves(TCanvas& canvas, const TPalette& p) {
  canvas.Fill(Circle(320, 36, 22), {255, 255, 255}, 150);
  // Drawn before the waves so that the water covers part of its foot: the body ends at row 122,
  // while the first wave rises to row 110.
  DrawPadlock(canvas, p, 120, 14);
  canvas.Fill(BelowWave(118, 8, 140, 0), p.Scenery[0], 220);
  // Different periods and phases keep the crests of the three waves from lining up; later waves
  // lie in front.
  canvas.Fill(BelowWave(138, 7, 110, 37), p.Scenery[1], 235);
  canvas.Fill(BelowWave(158, 6, 90, 11), p.Scenery[2]);
}

void DrawForest(TCanvas& canvas, const TPalette& p) {
  // The hills are the tops of large circles centred far down: 330 - 220 puts this crest at row
  // 110.
  canvas.Fill(Circle(90, 330, 220), p.Scenery[0]);
  canvas.Fill(Circle(330, 360, 230), p.Scenery[1]);
  for (const auto& [x, base, height] : {std::tuple{250, 150, 70}, std::tuple{290, 140, 92}, std::tuple{332, 146, 78},
                                         std::tuple{48, 160, 60}}) {
    // The trunk starts 8 pixels above the base, inside the crown, and ends 6 below it.
    canvas.Fill(Rect(x - 4, base - 8, x + 4, base + 6), p.Scenery[2]);
    // Two overlapping triangles in integer arithmetic. For base 150 and height 70 the upper one
    // spans rows 80 to 127 and the lower one 98 to 150, with half widths 17 and 23.
    canvas.Fill(Union({Triangle(x, base - height, base - height / 3, height / 4),
                       Triangle(x, base - height * 3 / 4, base, height / 3)}),
                p.Scenery[2]);
  }
  DrawPadlock(canvas, p, 150, 22);
}

void DrawSunset(TCanvas& canvas, const TPalette& p) {
  // Bands that grow thicker towards the horizon cut through the sun.
  TShape bands = Union({Rect(0, 96, 385, 99), Rect(0, 108, 385, 112), Rect(0, 121, 385, 127), Rect(0, 136, 385, 144)});
  // The bands are cut out rather than painted, so the background gradient shows through them.
  canvas.Fill(Without(Circle(262, 112, 70), std::move(bands)), p.Scenery[0]);
  // The hills follow the sun because they hide its lower part; it reaches down to row 182, and the
  // right hill's crest is at row 140.
  canvas.Fill(Circle(60, 300, 170), p.Scenery[1]);
  canvas.Fill(Circle(330, 330, 190), p.Scenery[2]);
  DrawPadlock(canvas, p, 112, 20);
}

const std::vector<TShippedTheme>& ShippedThemes() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Each entry lists its colours in the member order of TPalette: for "Standard", {37, 71,
  // 112} is Caption and the next triple CaptionText.
  static const std::vector<TShippedTheme> themes = {
      {"Standard",
       {{37, 71, 112}, {255, 255, 255}, {240, 245, 250}, {205, 219, 235}, {31, 52, 82}, {255, 255, 255},
        {25, 45, 75}, {250, 252, 255}, {170, 60, 40}, {30, 90, 170}, {41, 108, 181}, {255, 255, 255},
        {222, 230, 240}, {31, 52, 82}, {214, 228, 244}, {120, 160, 210},
        {{255, 255, 255}, {235, 243, 252}, {190, 212, 238}}, {255, 255, 255}, {37, 71, 112}},
       DrawRings},
      {"Ozean",
       {{12, 84, 96}, {255, 255, 255}, {236, 248, 248}, {178, 222, 226}, {10, 60, 70}, {255, 255, 255},
        {8, 55, 64}, {247, 253, 253}, {190, 80, 40}, {0, 105, 125}, {0, 128, 128}, {255, 255, 255},
        {214, 238, 240}, {10, 60, 70}, {150, 214, 226}, {232, 248, 248},
        {{120, 200, 208}, {40, 150, 165}, {12, 100, 115}}, {255, 255, 255}, {12, 84, 96}},
       DrawWaves},
      {"Wald",
       {{46, 84, 50}, {250, 250, 240}, {243, 247, 237}, {200, 220, 180}, {40, 64, 36}, {255, 255, 250},
        {35, 60, 30}, {252, 253, 248}, {160, 80, 30}, {50, 110, 60}, {72, 128, 60}, {255, 255, 255},
        {226, 236, 214}, {40, 64, 36}, {214, 234, 206}, {248, 251, 240},
        {{160, 198, 128}, {108, 156, 90}, {46, 96, 56}}, {255, 255, 250}, {46, 84, 50}},
       DrawForest},
      {"Abendrot",
       {{112, 44, 36}, {255, 244, 230}, {255, 244, 232}, {244, 200, 166}, {90, 40, 30}, {255, 252, 246},
        {80, 36, 28}, {255, 250, 244}, {140, 30, 30}, {170, 70, 40}, {196, 84, 52}, {255, 255, 255},
        {250, 226, 206}, {90, 40, 30}, {238, 140, 110}, {255, 222, 176},
        {{255, 238, 160}, {160, 76, 72}, {112, 44, 52}}, {255, 250, 240}, {112, 44, 36}},
       DrawSunset},
  };
  return themes;
}

// Writes the pair of files for one theme, such as Standard.tsd and Standard.bmp; a failure is left
// to the caller as an exception.
void WriteTheme(const TShippedTheme& shipped, const std::filesystem::path& folder) {
  const TSDFThemeEx theme = MakeTheme(shipped);
  theme.WriteToFile(folder / (std::string(shipped.Name) + ".tsd"));
  // The logo takes its size from the theme's layout, but the sceneries use fixed coordinates, so a
  // different default size would need them adjusted.
  TCanvas logo(theme.Layout().imgWidth, theme.Layout().imgHeight);
  // Overwrites the whole picture and therefore has to come before the scenery.
  logo.FillGradient(shipped.Palette.LogoTop, shipped.Palette.LogoBottom);
  shipped.Scenery(logo, shipped.Palette);
  WriteWholeFile(folder / (std::string(shipped.Name) + ".bmp"), logo.ToBmp());
}

}  // namespace

}  // namespace pakton::themes

// Returns 0 on success, 1 when an exception stopped the work and 2 for a wrong number of
// arguments. Themes written before a failure stay in the folder.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_themes FOLDER\n";
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    // Makes missing parent folders too and accepts a folder that already exists.
    std::filesystem::create_directories(folder);
    for (const auto& shipped : pakton::themes::ShippedThemes()) pakton::themes::WriteTheme(shipped, folder);
  } catch (const std::exception& e) {
    std::cerr << "make_themes: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
