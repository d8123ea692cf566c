// On a private X server: the screen colour picker reads colours the test paints, the
// pipettes follow the pointer until a click or Escape ends them, the shipped themes'
// previews made by the build are shown by the theme selection, and the logo page with its
// dialogs is rendered to PNG files in the build folder to be looked at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QSlider>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>

#include "EditorUnderTest.h"
#include "QtScreenTest.h"
#include "XvfbServer.h"
#include "doubles/RecordingMessageBoxes.h"
#include "editor/ColorSelector.h"
#include "editor/LogoDialogs.h"
#include "editor/LogoPage.h"
#include "editor/Pipette.h"
#include "editor/QVColorPicker.h"
#include "gui/ThemePreview.h"
#include "gui/UThemeSelect.h"

namespace pakton {
namespace {

const QColor kA(200, 40, 10), kB(20, 100, 240);

// A window without frame at a place of the screen, painted one colour or as a checkerboard
// of single pixels (A where x + y is even).
class TPaintedWindow : public QWidget {
public:
  // Without a frame the window's pixel 0, 0 lies exactly at the given place of the screen. The
  // window is shown here but painted later by the event loop, so a test has to wait for its
  // colours.
  TPaintedWindow(QRect place, std::optional<QColor> solid) : FSolid(solid) {
    setWindowFlag(Qt::FramelessWindowHint);
    setGeometry(place);
    show();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (FSolid) return painter.fillRect(rect(), *FSolid);
    // The pattern counts from the window's own corner. The windows stand at even coordinates, so a
    // screen position with an even sum is an A pixel as well.
    QImage board(size(), QImage::Format_RGB32);
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) board.setPixelColor(x, y, (x + y) % 2 == 0 ? kA : kB);
    painter.drawImage(0, 0, board);
  }

private:
  std::optional<QColor> FSolid;
};

// The division drops the fraction, and the picker's average is compared with this exactly. The
// list must not be empty.
QColor Average(const std::vector<QColor>& colors) {
  int r = 0, g = 0, b = 0;
  for (const QColor& c : colors) r += c.red(), g += c.green(), b += c.blue();
  const int n = static_cast<int>(colors.size());
  return QColor(r / n, g / n, b / n);
}

TEST(ColorPicker, ReadsAPaintedColourAndTheAverageAroundIt) {
  ASSERT_TRUE(TQVColorPicker::ScreenReadable());
  const QColor known(12, 200, 99);
  TPaintedWindow solid(QRect(700, 600, 50, 40), known);
  TPaintedWindow board(QRect(300, 300, 40, 40), std::nullopt);
  TQVColorPicker picker;
  // Sampling is repeated until the window has been painted; a single early reading could still
  // find what was there before.
  ASSERT_TRUE(test::WaitFor([&] { return picker.SampleAt({725, 620}) && picker.Color() == known; }));
  EXPECT_EQ(picker.Color2(), known);

  // At an A pixel: five A and four B around it.
  ASSERT_TRUE(test::WaitFor([&] { return picker.SampleAt({310, 310}) && picker.Color() == kA; }));
  // The pixel itself and its four diagonal neighbours are A, the four beside, above and below it
  // are B. Red, for instance, is (5 * 200 + 4 * 20) / 9 = 120.
  EXPECT_EQ(picker.Color2(), Average({kA, kA, kA, kA, kA, kB, kB, kB, kB}));
  // One pixel to the right the roles change. The board is already on the screen, so this needs no
  // waiting.
  ASSERT_TRUE(picker.SampleAt({311, 310}));
  EXPECT_EQ(picker.Color(), kB);
  EXPECT_EQ(picker.Color2(), Average({kB, kB, kB, kB, kB, kA, kA, kA, kA}));

  // In the screen's corner only four pixels exist.
  board.move(0, 0);
  // Moving the window takes effect on the screen some time later. At 1, 1 the full square of nine
  // pixels still exists.
  ASSERT_TRUE(test::WaitFor([&] { return picker.SampleAt({1, 1}) && picker.Color() == kA && picker.Color2() != known; }));
  ASSERT_TRUE(picker.SampleAt({0, 0}));
  EXPECT_EQ(picker.Color(), kA);
  // At 0, 0 the neighbours to the left and above are missing and must not count: two A and two B
  // remain, and red is (200 + 20 + 20 + 200) / 4 = 110.
  EXPECT_EQ(picker.Color2(), Average({kA, kB, kB, kA}));
}

TEST(ColorPicker, FollowsThePointerWhileEnabled) {
  const QColor known(240, 230, 20);
  TPaintedWindow solid(QRect(900, 100, 60, 60), known);
  TQVColorPicker picker;
  EXPECT_EQ(picker.Interval(), 100);
  // The pointer is put in the middle of the window before the picker starts.
  QCursor::setPos(930, 130);
  picker.SetEnabled(true);
  QSignalSpy ticks(&picker, &TQVColorPicker::OnTimer);
  // Waits for a tick as well as the colour, so that the reading is known to come from the running
  // timer.
  EXPECT_TRUE(test::WaitFor([&] { return ticks.count() > 0 && picker.Color() == known; }));
  picker.SetEnabled(false);
}

class EditorOnScreen : public ::testing::Test {
protected:
  template <class T>
  T* Control(const char* name) const {
    // findChild gives null when no child has both this name and this type, and the tests use the
    // result unchecked, so a renamed control shows up as a crash.
    return E.Form->findChild<T*>(QLatin1String(name));
  }
  // Sends only the press, without a release. The button chooses the colour to be filled: left for
  // the left one, right for the right one.
  void Press(const char* pipette, Qt::MouseButton button) {
    QTest::mousePress(Control<TPipetteButton>(pipette), button);
  }
  // The input goes through the X server and arrives wherever the pointer or the focus is, while
  // QTest hands its events straight to one widget. A failing ASSERT leaves only this helper, and
  // the test goes on.
  void RunXdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ASSERT_EQ(RunProcess(argv).ExitCode, 0);
  }

  test::TEditorUnderTest E;
};

// Left: the left colour (and the logo's background) follow the pointer until a click;
// right: the right colour, until Escape.
TEST_F(EditorOnScreen, ThePipettesFillTheirColoursUntilAClickOrEscape) {
  E.Start();
  E.Form->move(0, 0);
  // The form has to be on the screen before presses and screen colours mean anything.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(E.Form.get()));
  const QColor first(30, 60, 90), second(150, 20, 200);
  TPaintedWindow one(QRect(1000, 700, 60, 60), first), two(QRect(1100, 700, 60, 60), second);
  auto* pipette = E.Form->findChild<TPipette*>();
  auto* left = Control<TColorSelector>("selLinkeFarbe");
  auto* right = Control<TColorSelector>("selRechteFarbe");
  auto* background = Control<TColorSelector>("selHintergrund");
  ASSERT_TRUE(Control<TPipetteButton>("btnPipette")->isEnabled());

  Press("btnPipette", Qt::LeftButton);
  ASSERT_TRUE(pipette->Active());
  QCursor::setPos(1030, 730);
  ASSERT_TRUE(test::WaitFor([&] { return left->Color() == ToTColor(first); }));
  // The left button on this pipette fills the logo's background along with the left colour.
  EXPECT_EQ(background->Color(), ToTColor(first));
  RunXdotool({"click", "1"});
  ASSERT_TRUE(test::WaitFor([&] { return !pipette->Active(); }));
  // After the click the pointer goes over the other window. The pause is long enough for several
  // ticks at the picker's default interval of 100, so a pipette that was still running would
  // change the left colour.
  QCursor::setPos(1130, 730);
  QTest::qWait(300);
  EXPECT_EQ(left->Color(), ToTColor(first));

  Press("btnPipette", Qt::RightButton);
  // The pointer still rests on the second window from the step before, so it need not be moved.
  ASSERT_TRUE(test::WaitFor([&] { return right->Color() == ToTColor(second); }));
  EXPECT_EQ(left->Color(), ToTColor(first));
  RunXdotool({"key", "Escape"});
  ASSERT_TRUE(test::WaitFor([&] { return !pipette->Active(); }));

  // The logo page's pipette fills only the background colour.
  Control<QTabWidget>("tabPages")->setCurrentIndex(1);
  Press("btnPipetteLogo", Qt::LeftButton);
  QCursor::setPos(1030, 730);
  ASSERT_TRUE(test::WaitFor([&] { return background->Color() == ToTColor(first); }));
  RunXdotool({"click", "1"});
  ASSERT_TRUE(test::WaitFor([&] { return !pipette->Active(); }));
  // The right colour still holds what the second round gave it, untouched by the logo page's
  // pipette.
  EXPECT_EQ(right->Color(), ToTColor(second));
}

// A logo with transparent parts, a gradient and text, to be looked at.
QImage SampleLogo() {
  QImage logo(240, 160, QImage::Format_ARGB32);
  // A new QImage has undefined contents. Clearing it also leaves the corners outside the ellipse
  // transparent.
  logo.fill(Qt::transparent);
  QPainter painter(&logo);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(0, 0, 240, 160);
  gradient.setColorAt(0, QColor(230, 120, 20));
  gradient.setColorAt(1, QColor(40, 90, 200));
  painter.setBrush(gradient);
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QRect(10, 10, 220, 140));
  // The pen was switched off to draw the ellipse without an outline and is needed again for the
  // text.
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(30);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("Logo"));
  return logo;
}

TEST_F(EditorOnScreen, TheLogoPageAndItsDialogsAreRenderedToPictures) {
  E.Start();
  E.Form->resize(E.Form->sizeHint());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(E.Form.get()));
  const auto file = E.Dir / "logo.png";
  ASSERT_TRUE(SampleLogo().save(PathToQString(file)));
  Control<TColorSelector>("selLinkeFarbe")->SetColor(RGBColor(250, 240, 210));
  Control<QTabWidget>("tabPages")->setCurrentIndex(1);
  // The answer must be queued before the click, because the button asks for a file at once.
  E.Files->Answers = {PathToQString(file)};
  Control<QToolButton>("btnLogoOeffnen")->click();
  test::SaveInBuildFolder(E.Form->grab().toImage(), "editor-logo-page.png");
  Control<TLogoPage>("pageLogo")->SetZoom(400);
  test::SaveInBuildFolder(E.Form->grab().toImage(), "editor-logo-page-400.png");
  Control<QTabWidget>("tabPages")->setCurrentIndex(0);
  test::SaveInBuildFolder(E.Form->grab().toImage(), "editor-logo-in-mockup.png");

  TfrmEffects effects(SampleLogo());
  // The row is turned into an effect by the dialog, so this and the check below tie the order of
  // the list to TLogoEffect.
  effects.findChild<QListWidget*>(QStringLiteral("lbEffekte"))->setCurrentRow(5);
  effects.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&effects));
  EXPECT_EQ(effects.Effect(), TLogoEffect::leSepia);
  test::SaveInBuildFolder(effects.grab().toImage(), "editor-logo-effects.png");

  TfrmColors colors(SampleLogo());
  colors.findChild<QSlider*>(QStringLiteral("tbFarbton"))->setValue(120);
  colors.findChild<QSlider*>(QStringLiteral("tbSaettigung"))->setValue(-40);
  colors.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&colors));
  // The whole structure is compared: the sliders nobody touched must leave their fields at the
  // defaults.
  EXPECT_EQ(colors.Adjustment(), (TColorAdjustment{.Hue = 120, .Saturation = -40}));
  test::SaveInBuildFolder(colors.grab().toImage(), "editor-logo-colors.png");
}

// The build draws a 300 x 160 preview beside each shipped theme; the selection shows it.
TEST(ShippedThemePreviews, AreMadeByTheBuildAndShownByTheSelection) {
  const std::filesystem::path themes = test::ProgramDir() / "Themes";
  // Two by two cells of 304 x 164, each holding a 300 x 160 preview with a margin of 2 on every
  // side.
  QImage sheet(2 * 304, 2 * 164, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(test::SourceDataDir() / "themes")) {
    if (entry.path().extension() != ".tsd") continue;
    const auto name = entry.path().stem().string();
    const QImage preview(PathToQString(themes / (name + ".jpg")));
    ASSERT_FALSE(preview.isNull()) << name;
    EXPECT_EQ(preview.size(), QSize(300, 160)) << name;
    // The caption bar's colour along the top, give or take the picture's compression.
    TSDFThemeEx theme;
    theme.ReadFromFile(entry.path());
    const QColor bar = ToQColor(theme.Layout().lblCaptionBack), top = preview.pixelColor(150, 1);
    // The differences of the three channels are added up and must stay below 30, as JPEG does not
    // keep colours exactly.
    EXPECT_LT(std::abs(bar.red() - top.red()) + std::abs(bar.green() - top.green()) + std::abs(bar.blue() - top.blue()), 30)
        << name;
    // Fills the sheet row by row: the fourth picture, with count 3, goes to 2 + 304 = 306 and 2 +
    // 164 = 166.
    QPainter(&sheet).drawImage(2 + count % 2 * 304, 2 + count / 2 * 164, preview);
    ++count;
  }
  // Without this the loop would also pass over a folder with no themes in it. A further theme
  // needs a new number here and a larger sheet.
  EXPECT_EQ(count, 4);
  test::SaveInBuildFolder(sheet, "theme-previews.png");

  test::TRecordingMessageBoxes boxes;
  TfmThemeSelect dialog(boxes);
  dialog.SetDirectory(PathToQString(themes));
  dialog.show();
  auto* preview = dialog.findChild<QLabel*>(QStringLiteral("imgPreview"));
  // The preview may arrive only after the dialog is shown, so the label is watched until it holds
  // a picture.
  ASSERT_TRUE(test::WaitFor([&] { return !preview->pixmap().isNull(); }));
  const QString chosen = dialog.SelectedTheme();
  const QImage expected(QFileInfo(chosen).path() + QLatin1Char('/') + QFileInfo(chosen).completeBaseName() + ".jpg");
  // QImage's comparison also looks at the pixel format, and a pixmap may hold another one than the
  // loaded file, so both are brought to the same format first.
  EXPECT_EQ(preview->pixmap().toImage().convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
  test::SaveInBuildFolder(dialog.grab().toImage(), "theme-select-shipped.png");
}

}  // namespace
}  // namespace pakton

// Takes the place of gtest's ready-made main, and the result of RunScreenTests becomes the exit
// code of the program.
int main(int argc, char** argv) { return pakton::test::RunScreenTests(argc, argv); }
