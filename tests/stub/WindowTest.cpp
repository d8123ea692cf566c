/*
 * Draws the window and its colour button on a private X server and checks single pixels of the
 * captured picture. A look, either built by hand in SampleLook or made by ApplyLayout from a
 * theme, goes into the window's constructor; texts and logo are set before the window is shown and
 * captured. Expected colours are read back from the same look, so the checks follow its values.
 * The pictures are also saved as PNG files in the folder above the test programs.
 */
#include <gtest/gtest.h>

#include <FL/Fl.H>

#include "Screenshot.h"
#include "StubWindow.h"
#include "StubX11.h"
#include "documents/UlayoutEx.h"
#include "TestSupport.h"
#include "XvfbServer.h"
#include "look/LayoutLook.h"
#include "documents/USDFThemeEx.h"
#include "platform/Files.h"
#include "u_class_colorbutton.h"

namespace pakton {
namespace {

using test::Capture;

// Gives neighbouring parts different colours so that a misplaced control shows up in a pixel
// check. Colours are 0x00BBGGRR, so 0x0000FF is red. Bounds are left, top, width and height, with
// the top counted from below the caption bar.
TWindowLook SampleLook() {
  TWindowLook look;
  look.CaptionBack = 0xFFFFFF;
  look.CaptionFont = {.Color = 0x808080, .Size = 12};
  look.Help = {.HoverColor = DarkenColor(0xFFFFFF, 10)};
  look.GradientStart = 0xA4A0A0;
  look.GradientEnd = 0x000000;
  look.PasswordLabel = {.Caption = "Passwort", .Font = {.Color = 0x0000FF, .Size = 14},
                        .Bounds = {16, 59, 241, 25}};
  look.PathLabel = {.Caption = "Ziel", .Font = {.Size = 12}, .Bounds = {16, 120, 273, 16}};
  look.StatusLine = {.Caption = "Hinweis", .Font = {.Color = 0x0000FF}, .Bounds = {16, 176, 233, 25}};
  look.HelpLink = {.Caption = "Mehr im Internet", .Font = {.Color = 0xFF0000},
                   .Bounds = {16, 232, 513, 25}};
  look.Password = {.Color = 0xF0FBFF, .Font = {.Color = 0x800000}, .Bounds = {16, 88, 193, 25}};
  look.Path = {.Color = 0xFFFFFF, .Bounds = {16, 144, 193, 24}};
  look.InfoBack = 0x00FFFF;
  look.Info = {16, 264, 513, 121};
  look.Logo = {264, 8, 385, 177};
  look.Progress = {16, 208, 233, 17};
  look.PathButton = {.Caption = "...", .BackColor = 0x008000, .HoverColor = DarkenColor(0x008000, 10),
                     .Font = {.Color = 0x00FF00}, .Bounds = {216, 144, 33, 24}};
  look.PasswordButton = {.Caption = "*", .BackColor = 0xFFFFFF, .Bounds = {216, 88, 33, 24}};
  look.OK = {.Caption = "OK", .BackColor = 0x0000FF, .HoverColor = DarkenColor(0x0000FF, 10),
             .Bounds = {544, 200, 105, 73}};
  look.Cancel = {.Caption = "Abbruch", .BackColor = 0xFFFFFF, .Bounds = {544, 312, 105, 73}};
  return look;
}

// A 4 x 4 bitmap of one colour given as 0xRRGGBB.
TBytes SolidBitmap(uint32_t rgb) {
  TBytes bytes{'B', 'M'};
  // Writes the low byte first, as the BMP format wants: 102 becomes 66 00 00 00 in hex.
  const auto put32 = [&bytes](uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  // File size (54 header bytes and 48 of pixels), reserved, offset of the pixels, size of the info
  // header, width, height.
  put32(54 + 48), put32(0), put32(54), put32(40), put32(4), put32(4);
  // One plane and 24 bits per pixel, as two 16-bit numbers.
  bytes.insert(bytes.end(), {1, 0, 24, 0});
  // Compression, image size, resolution and palette fields may all be zero in an uncompressed
  // 24-bit bitmap; they bring the header to 54 bytes.
  for (int i = 0; i < 6; ++i) put32(0);
  // Pixels are stored blue, green, red. A row takes 4 x 3 = 12 bytes, already a multiple of four,
  // so it needs no padding.
  for (int pixel = 0; pixel < 16; ++pixel)
    bytes.insert(bytes.end(), {static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                               static_cast<uint8_t>(rgb >> 16)});
  return bytes;
}

class StubWindowTest : public test::TXvfbSuite {};

TEST_F(StubWindowTest, ControlsArePlacedAndColouredFromTheLook) {
  ASSERT_TRUE(CanOpenDisplay());
  const TWindowLook look = SampleLook();
  TStubWindow window(look);
  window.SetCaptionBar("Kopfzeile", "https://example.org");
  window.SetInfoText("Info");
  window.SetLogo(SolidBitmap(0x123456), "");
  window.ShowCentred();
  const auto shot = Capture(window);
  shot.SavePng(test::ProgramDir().parent_path() / "stub-window-skeleton.png");

  // Bounds in the look start below the caption bar, while the picture includes it.
  const int top = look.CaptionHeight;
  EXPECT_EQ(shot.At(200, 5), look.CaptionBack);
  EXPECT_EQ(shot.At(600, top + 205), look.OK.BackColor);        // inside OK, off its caption
  // Six pixels right of and three below the button's corner at 216, 144, away from its dots.
  EXPECT_EQ(shot.At(222, top + 147), look.PathButton.BackColor);
  EXPECT_EQ(shot.At(20, top + 110), look.Password.Color);
  // The info box ends at 264 + 121 = 385, so this point lies near its bottom, clear of the text.
  EXPECT_EQ(shot.At(20, top + 380), look.InfoBack);
  EXPECT_EQ(shot.At(look.Logo.Left + look.Logo.Width / 2, top + look.Logo.Top + look.Logo.Height / 2),
            0x563412u);  // the logo's colour, 0x00BBGGRR
  // The logo and the right-hand buttons end at 649, so column 655 shows the bare background.
  EXPECT_EQ(shot.At(655, top + 1), look.GradientStart);        // gradient starts at the top
  // The mask ignores the low four bits, which lets each channel be up to 15.
  EXPECT_EQ(shot.At(655, look.Height - 1) & 0xF0F0F0, 0u);      // and ends nearly black
}

TEST_F(StubWindowTest, ColorButtonShowsItsHoverColourUnderTheMouse) {
  Fl_Window window(100, 60);
  // FLTK adds the button to the window still open for children. Declared after the window, it is
  // destroyed first and takes itself out, so the window does not delete it a second time.
  TColorButton button(10, 10, 80, 40, "OK");
  button.SetBackColor(0x0000FF);
  button.SetHoverColor(DarkenColor(0x0000FF, 10));
  window.end();
  window.show();
  EXPECT_EQ(Capture(window).At(15, 15), 0x0000FFu);
  // The event is sent straight to the button, so no real pointer has to move. Ten percent off 0xFF
  // (255) leaves about 230, which is 0xE6.
  button.handle(FL_ENTER);
  EXPECT_EQ(Capture(window).At(15, 15), 0x0000E6u);
  button.handle(FL_LEAVE);
  EXPECT_EQ(Capture(window).At(15, 15), 0x0000FFu);
}

// Screenshots for a person to compare with the theme: the default layout and a shipped theme
// at 96 and 144 dots per inch, written into the build folder.
TEST_F(StubWindowTest, ThemeScreenshotsAtTwoResolutions) {
  TSDFThemeEx shipped;
  shipped.ReadFromFile(test::SourceDataDir() / "themes/Ozean.tsd");
  TSDFLayoutEx defaults{};
  SetLayoutDefaults(defaults);
  // The name also picks the logo file and goes into the name of the screenshot.
  for (const auto& [name, layout] : {std::pair{"Standard", defaults}, {"Ozean", shipped.Layout()}}) {
    for (const int dpi : {96, 144}) {
      const TWindowLook look = ApplyLayout(layout, dpi);
      TStubWindow window(look);
      window.SetCaptionBar("Kopfzeile", "");
      window.SetInfoText("{\\rtf1 Info}");
      window.SetTargetFolder("/home/anna/Documents/Paket");
      const auto logo = test::SourceDataDir() / "themes" / (std::string(name) + ".bmp");
      window.SetLogo(ToBytes(ReadWholeFile(logo)), "");
      window.SetVoiceNote(ToBytes("RIFF"));
      window.ShowCentred();
      const auto shot = Capture(window);
      shot.SavePng(test::ProgramDir().parent_path() /
                   ("stub-" + std::string(name) + "-" + std::to_string(dpi) + ".png"));
      // The window must grow with the resolution: 144 dots per inch is one and a half times the
      // design's 96.
      EXPECT_EQ(shot.Width, ScaleCoordinate(kDesignWindow.Width, dpi));
      // The bounds in look are already scaled, so three pixels in from the corner is inside OK at
      // both resolutions.
      EXPECT_EQ(shot.At(look.OK.Bounds.Left + 3, look.CaptionHeight + look.OK.Bounds.Top + 3),
                look.OK.BackColor)
          << name << dpi;
      window.hide();
    }
  }
}

}  // namespace
}  // namespace pakton
