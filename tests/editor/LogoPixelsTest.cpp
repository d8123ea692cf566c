// The logo page's picture work without a display: Lanczos-3 against a plainly written
// reference in Python, fitting, flips, grey scale, flattening, the effects, the colour
// adjustment and the undo list.

#include <gtest/gtest.h>

#include <sstream>

#include "TestSupport.h"
#include "editor/LogoPixels.h"
#include "editor/UndoHistory.h"

namespace pakton {
namespace {

// Sharp edges, ramps and a bright spot, so a wrong centre, support or kernel shows.
TLogoPixels Pattern(int width, int height) {
  // Red jumps from 250 to 10 at half the width, green is scattered by the two factors, and blue
  // climbs from 0 in the top row to 255 in the bottom one. The max keeps a picture one row high
  // from dividing by zero.
  TLogoPixels picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.At(x, y) = Argb(255, x * 2 < width ? 250 : 10, (x * 37 + y * 53) % 256, y * 255 / std::max(1, height - 1));
  picture.At(width / 3, height / 2) = Argb(255, 255, 255, 0);
  return picture;
}

// Scales the picture with the Python script. The picture goes over as text, width and height
// followed by red, green and blue of each pixel, and comes back in the same form. Alpha is not
// passed on and the result is set to 255 throughout, so this only suits opaque pictures such as
// those of Pattern.
TLogoPixels Reference(const TLogoPixels& picture, int width, int height) {
  const test::TTempDir dir;
  std::ostringstream text;
  text << picture.Width << ' ' << picture.Height;
  for (const uint32_t p : picture.Argb) text << ' ' << RedOfArgb(p) << ' ' << GreenOfArgb(p) << ' ' << BlueOfArgb(p);
  const auto input = dir.Write("in.txt", text.str());
  const auto script = test::SourceDataDir().parent_path() / "tests/editor/lanczos_reference.py";
  const TProcessResult run =
      RunProcess({"python3", script.string(), input.string(), std::to_string(width), std::to_string(height)});
  // An EXPECT, because gtest's ASSERT macros return without a value and cannot stand in a function
  // that returns a picture. The script's error output goes into the failure message.
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  std::istringstream out(run.Out);
  TLogoPixels result;
  out >> result.Width >> result.Height;
  for (int i = 0; i < result.Width * result.Height; ++i) {
    int r = 0, g = 0, b = 0;
    out >> r >> g >> b;
    result.Argb.push_back(Argb(255, r, g, b));
  }
  return result;
}

struct TScaleCase {
  int InWidth, InHeight, OutWidth, OutHeight;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// TScaleCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const TScaleCase& c, std::ostream* out) {
  *out << c.InWidth << "x" << c.InHeight << " to " << c.OutWidth << "x" << c.OutHeight;
}

class LanczosTest : public ::testing::TestWithParam<TScaleCase> {};

// Each channel within 1 of the reference: float and double sums may round a half apart.
TEST_P(LanczosTest, MatchesThePlainFormula) {
  const TScaleCase c = GetParam();
  const TLogoPixels picture = Pattern(c.InWidth, c.InHeight);
  const TLogoPixels ours = ResampleLanczos3(picture, c.OutWidth, c.OutHeight);
  const TLogoPixels expected = Reference(picture, c.OutWidth, c.OutHeight);
  // The sizes must agree before the loop, which reads both pictures with the coordinates of ours.
  ASSERT_EQ(ours.Width, expected.Width);
  ASSERT_EQ(ours.Height, expected.Height);
  for (int y = 0; y < ours.Height; ++y)
    for (int x = 0; x < ours.Width; ++x) {
      const uint32_t a = ours.At(x, y), b = expected.At(x, y);
      // The pattern is opaque, and scaling must not make any pixel of it translucent.
      EXPECT_EQ(AlphaOf(a), 255);
      EXPECT_NEAR(RedOfArgb(a), RedOfArgb(b), 1) << x << "," << y;
      EXPECT_NEAR(GreenOfArgb(a), GreenOfArgb(b), 1) << x << "," << y;
      EXPECT_NEAR(BlueOfArgb(a), BlueOfArgb(b), 1) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LanczosTest,
                         ::testing::Values(TScaleCase{13, 7, 5, 3},     // down
                                           TScaleCase{40, 30, 7, 11},   // far down, unevenly
                                           TScaleCase{4, 3, 11, 7},     // up
                                           TScaleCase{9, 4, 4, 10},     // down across, up down
                                           TScaleCase{1, 5, 3, 2}));    // a single column

TEST(Lanczos, SameSizeKeepsThePictureAndTransparentPixelsLendNoColour) {
  const TLogoPixels picture = Pattern(6, 4);
  // Compared exactly, without the tolerance of 1 used against the reference.
  EXPECT_EQ(ResampleLanczos3(picture, 6, 4), picture);

  // Red beside transparent black: wherever something shows, it is red, not darkened.
  TLogoPixels spot(8, 1, 0);
  // Two opaque pixels in a row of eight transparent black ones. Enlarged to 21 x 3, the pixels at
  // their border get a partial alpha, and averaging the colours without regard to alpha would mix
  // black into the red there.
  spot.At(2, 0) = spot.At(3, 0) = Argb(255, 255, 0, 0);
  const TLogoPixels scaled = ResampleLanczos3(spot, 21, 3);
  for (const uint32_t p : scaled.Argb) {
    if (AlphaOf(p) > 0) {
      // The mask drops alpha, so only the colour is compared. Pixels with alpha 0 are left out, as
      // their colour never shows.
      EXPECT_EQ(p & 0xFFFFFF, 0xFF0000u) << std::hex << p;
    }
  }
}

TEST(LogoSize, FitsTheBoxAndTheStubsLimit) {
  struct TCase {
    TPixelSize Picture, Box, Expected;
  };
  // The smaller of the two factors decides, which keeps the proportions. For 100 x 50 they are
  // 1.93 and 3.38, so the width fills the box and the height becomes 50 * 1.93 = 96.5.
  for (const TCase& c : {TCase{{386, 338}, {193, 169}, {193, 169}},
                         TCase{{100, 50}, {193, 169}, {193, 97}},   // up, 96.5 rounded
                         TCase{{50, 400}, {193, 169}, {21, 169}},   // 21.125
                         TCase{{600, 10}, {193, 169}, {193, 3}}})   // 3.2
    EXPECT_EQ(FittedSize(c.Picture, c.Box), c.Expected) << c.Picture.Width << "x" << c.Picture.Height;
  // The longer side is brought down to 4096 and the other follows: 3000 * 4096 / 6000 = 2048, and
  // in the next case 3000 * 4096 / 9000 = 1365.3. A picture within the limit keeps its size and is
  // not enlarged.
  EXPECT_EQ(LimitedSize({6000, 3000}), (TPixelSize{4096, 2048}));
  EXPECT_EQ(LimitedSize({3000, 9000}), (TPixelSize{1365, 4096}));
  EXPECT_EQ(LimitedSize({4096, 4096}), (TPixelSize{4096, 4096}));
  EXPECT_EQ(LimitedSize({20, 10}), (TPixelSize{20, 10}));
}

// 3 x 2:  R G B
//         W K half-transparent grey
TLogoPixels ThreeByTwo() {
  TLogoPixels p(3, 2);
  p.At(0, 0) = Argb(255, 255, 0, 0), p.At(1, 0) = Argb(255, 0, 255, 0), p.At(2, 0) = Argb(255, 0, 0, 255);
  p.At(0, 1) = Argb(255, 255, 255, 255), p.At(1, 1) = Argb(255, 0, 0, 0), p.At(2, 1) = Argb(128, 100, 100, 100);
  return p;
}

TEST(LogoPixels, FlipsAndGreyscaleOnThreeByTwo) {
  const TLogoPixels p = ThreeByTwo();
  const TLogoPixels h = FlippedHorizontally(p);
  // Pixels are stored row by row, so a horizontal flip reverses each row and leaves the rows in
  // place, while the vertical one below swaps the rows and keeps their inner order.
  EXPECT_EQ(h.Argb, (std::vector<uint32_t>{p.At(2, 0), p.At(1, 0), p.At(0, 0), p.At(2, 1), p.At(1, 1), p.At(0, 1)}));
  const TLogoPixels v = FlippedVertically(p);
  EXPECT_EQ(v.Argb, (std::vector<uint32_t>{p.At(0, 1), p.At(1, 1), p.At(2, 1), p.At(0, 0), p.At(1, 0), p.At(2, 0)}));
  EXPECT_EQ(FlippedHorizontally(h), p);
  // The weights are 0.299, 0.587 and 0.114: full red gives 76, full green 150 and full blue 29.
  // White, black and grey stay as they are, and the last pixel keeps its alpha of 128.
  EXPECT_EQ(Greyscale(p).Argb, (std::vector<uint32_t>{Argb(255, 76, 76, 76), Argb(255, 150, 150, 150),
                                                       Argb(255, 29, 29, 29), Argb(255, 255, 255, 255),
                                                       Argb(255, 0, 0, 0), Argb(128, 100, 100, 100)}));
}

TEST(LogoPixels, FlatteningGivesTransparentPartsTheBackground) {
  TLogoPixels p = ThreeByTwo();
  p.At(1, 1) = 0;  // fully transparent
  const TLogoPixels flat = Flattened(p, RGBColor(0, 0, 255));  // blue background
  EXPECT_FALSE(HasTransparency(flat));
  // Flattened returns a new picture; the one passed in still has its transparent parts.
  EXPECT_TRUE(HasTransparency(p));
  EXPECT_EQ(flat.At(0, 0), Argb(255, 255, 0, 0));
  EXPECT_EQ(flat.At(1, 1), Argb(255, 0, 0, 255));
  EXPECT_EQ(flat.At(2, 1), Argb(255, 50, 50, 177));  // 100 * 128/255 + 0 or 255 * 127/255
}

TEST(LogoPixels, EffectsKeepAlphaAndAUniformPictureUnderFilters) {
  // Blur and sharpen must give back the whole picture, border pixels included, although those have
  // fewer neighbours. An alpha of 200 shows whether an effect touches it.
  TLogoPixels uniform(5, 4, Argb(200, 90, 120, 30));
  for (const TLogoEffect effect : {TLogoEffect::leBlur, TLogoEffect::leSharpen})
    EXPECT_EQ(WithEffect(uniform, effect), uniform);
  // A pixel away from the border with equal neighbours on all sides: no difference, so the colour
  // is 0 and only alpha remains.
  EXPECT_EQ(WithEffect(uniform, TLogoEffect::leEdges).At(2, 2), Argb(200, 0, 0, 0));
  // Each channel is taken from 255: 255 - 90 = 165, 255 - 120 = 135 and 255 - 30 = 225.
  EXPECT_EQ(WithEffect(uniform, TLogoEffect::leNegative).At(0, 0), Argb(200, 165, 135, 225));
  const TLogoPixels sepia = WithEffect(uniform, TLogoEffect::leSepia);
  // Only the order of the channels is checked. The input has more green than red, so the brownish
  // order must come from the effect.
  EXPECT_GT(RedOfArgb(sepia.At(0, 0)), GreenOfArgb(sepia.At(0, 0)));
  EXPECT_GT(GreenOfArgb(sepia.At(0, 0)), BlueOfArgb(sepia.At(0, 0)));
}

TEST(LogoPixels, ColourAdjustment) {
  const TLogoPixels p = Pattern(7, 5);
  // An adjustment with its default values leaves the colours alone, apart from 1 for rounding on
  // the way.
  const TLogoPixels same = Adjusted(p, {});
  for (size_t i = 0; i < p.Argb.size(); ++i) {
    EXPECT_NEAR(RedOfArgb(same.Argb[i]), RedOfArgb(p.Argb[i]), 1);
    EXPECT_NEAR(BlueOfArgb(same.Argb[i]), BlueOfArgb(p.Argb[i]), 1);
  }
  const TLogoPixels red(1, 1, Argb(255, 255, 0, 0));
  // Hue is turned in degrees, and 120 leads from red to green. Without saturation, pure red keeps
  // its lightness of one half, which is the grey 128.
  EXPECT_EQ(Adjusted(red, {.Hue = 120}).At(0, 0), Argb(255, 0, 255, 0));
  EXPECT_EQ(Adjusted(red, {.Saturation = -100}).At(0, 0), Argb(255, 128, 128, 128));
  EXPECT_EQ(Adjusted(red, {.Lightness = 100}).At(0, 0), Argb(255, 255, 255, 255));
  // The lowest contrast draws each channel to the middle, so 100, 150 and 200 all end at 128.
  EXPECT_EQ(Adjusted(TLogoPixels(1, 1, Argb(255, 100, 150, 200)), {.Contrast = -100}).At(0, 0),
            Argb(255, 128, 128, 128));
}

TEST(UndoHistory, ElevenStepsGoBackTen) {
  TUndoHistory<int> history;
  int state = 0;
  for (int step = 1; step <= 11; ++step) {
    // The state before the step is stored, so 0 to 10 are pushed. The eleventh push drops the
    // oldest entry, 0, which is why going back ends at 1.
    history.Push(state);
    state = step;
  }
  EXPECT_EQ(history.Count(), kLogoUndoSteps);
  // Undo hands back the newest entry first and an empty optional once none is left, which ends the
  // loop.
  std::vector<int> seen;
  while (const auto before = history.Undo()) seen.push_back(state = *before);
  EXPECT_EQ(seen, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_FALSE(history.CanUndo());
}

}  // namespace
}  // namespace pakton
