// On a private X server at 96 dots per inch: a theme made in the editor, opened by the real
// viewer, shows its elements where the editor put them and in the editor's colours; and the
// editor with each shipped theme, rendered to PNG files in the build folder to be looked at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <map>

#include "EditorUnderTest.h"
#include "QtScreenTest.h"
#include "XvfbServer.h"
#include "editor/ColorSelector.h"
#include "look/LayoutLook.h"
#include "platform/Process.h"

namespace pakton {
namespace {

using enum TWindowElement;

QColor Colour(TColor color) { return ToQColor(color); }

// The resolution the stub scales theme coordinates by: the screen's, from its size in pixels
// and millimetres (near but not always exactly 96 on this server).
double ScreenDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen->size().width() * 25.4 / screen->physicalSize().width();
}

QPoint InsideOf(const TRect& r, int dx, int dy, const TWindowLook& look) {
  return {dx < 0 ? r.Left + r.Width + dx : r.Left + dx, look.CaptionHeight + (dy < 0 ? r.Top + r.Height + dy : r.Top + dy)};
}

// The viewer started on a theme, in private folders, ended with the test.
class TViewer {
public:
  TViewer(const std::filesystem::path& theme, const test::TTempDir& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
      environment.insert(QString::fromLatin1(name), PathToQString(home.Path()));
    FProcess.setProcessEnvironment(environment);
    FProcess.start(PathToQString(test::ProgramPath("Pakton_Viewer")), {QStringLiteral("/th"), PathToQString(theme)});
  }
  ~TViewer() {
    FProcess.kill();
    FProcess.waitForFinished();
  }

  // The viewer's window once it is on the screen; 0 when none appeared in half a minute.
  WId Window() const {
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
      const auto found = RunProcess({"xdotool", "search", "--onlyvisible", "--pid",
                                     std::to_string(FProcess.processId()), "--class", "paktonstub"},
                                    {.Timeout = std::chrono::seconds(10)});
      if (found.ExitCode == 0 && !found.Out.empty()) return std::stoull(found.Out);
      QTest::qWait(50);
    }
    return 0;
  }

private:
  QProcess FProcess;
};

// The window's picture once condition holds for it (drawing takes a moment).
template <class TCondition>
QImage CaptureWhen(WId window, TCondition condition) {
  QImage picture;
  const QDeadlineTimer deadline(30000);
  while (!deadline.hasExpired()) {
    picture = QGuiApplication::primaryScreen()->grabWindow(window).toImage().convertToFormat(QImage::Format_RGB32);
    if (!picture.isNull() && condition(picture)) break;
    QTest::qWait(50);
  }
  return picture;
}

bool Near(const QColor& a, const QColor& b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// Pixels of a colour (give or take the text's smoothing) in a part of the picture.
int CountNear(const QImage& picture, const QRect& area, const QColor& color) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) count += Near(picture.pixelColor(x, y), color, 24);
  return count;
}

class EditorScreenTest : public ::testing::Test {
protected:
  void Drag(TWindowElement element, QPoint by) {
    TMockupView& mockup = E.Mockup();
    const QPoint start = mockup.CentreOf(element);
    QTest::mousePress(&mockup, Qt::LeftButton, {}, start);
    QTest::mouseMove(&mockup, start + by / 2);
    QTest::mouseMove(&mockup, start + by);
    QTest::mouseRelease(&mockup, Qt::LeftButton, {}, start + by);
  }
  void Use(const char* tool, TColor left, TColor right) {
    E.Form->findChild<QToolButton*>(QLatin1String(tool))->click();
    E.Form->findChild<TColorSelector*>(QStringLiteral("selLinkeFarbe"))->SetColor(left);
    E.Form->findChild<TColorSelector*>(QStringLiteral("selRechteFarbe"))->SetColor(right);
  }
  void Click(TWindowElement element, Qt::MouseButton button, Qt::KeyboardModifiers keys = {}) {
    QTest::mouseClick(&E.Mockup(), button, keys, E.Mockup().CentreOf(element));
  }

  test::TEditorUnderTest E;
};

TEST_F(EditorScreenTest, TheViewerShowsTheThemeAsTheEditorMadeIt) {
  constexpr TColor kOK = RGBColor(200, 30, 40), kCancel = RGBColor(30, 160, 60);
  constexpr TColor kTop = RGBColor(250, 240, 200), kBottom = RGBColor(20, 40, 90);
  constexpr TColor kBar = RGBColor(60, 20, 110), kBarText = RGBColor(255, 230, 0);
  E.Start();
  Drag(weOKButton, {600, 0});
  Use("btnElementfarbe", kOK, kCancel);
  Click(weOKButton, Qt::LeftButton);
  Click(weCancelButton, Qt::RightButton);
  Use("btnElementfarbe", kTop, kBottom);
  Click(weBackground, Qt::LeftButton);
  Use("btnElementfarbe", kBar, kBarText);
  Click(weCaptionBar, Qt::LeftButton);
  Use("btnSchrift", kBar, kBarText);
  Click(weCaptionBar, Qt::RightButton, Qt::ControlModifier);  // the caption text's colour
  E.Inputs->Answers = {QStringLiteral("Bildschirm")};
  ASSERT_TRUE(E.Form->SaveTheme());
  const TRect ok = E.Form->Document().Bounds(weOKButton);
  ASSERT_EQ(ok.Left + ok.Width, kDesignWindow.Width);
  test::SaveInBuildFolder(E.Form->grab().toImage(), "editor-made-theme.png");

  // The stub places the elements scaled to the screen, as the mock-up places them at 96 dpi.
  const TWindowLook look = ApplyLayout(E.Form->Document().Layout(), ScreenDpi());
  const TViewer viewer(E.Theme("Bildschirm"), E.Dir);
  const WId window = viewer.Window();
  ASSERT_NE(window, 0u) << "the viewer's window did not appear";
  const QPoint inOK = InsideOf(look.OK.Bounds, 12, 8, look);
  const QImage stub = CaptureWhen(window, [&](const QImage& p) {
    return p.rect().contains(inOK) && p.pixelColor(inOK) == Colour(kOK) && p.pixelColor(2, 2) == Colour(kBar);
  });
  test::SaveInBuildFolder(stub, "editor-made-theme-viewer.png");
  ASSERT_EQ(stub.size(), QSize(look.Width, look.Height));

  // The OK button at the window's right edge, in its colour; the background just left of it.
  EXPECT_EQ(look.OK.Bounds.Left + look.OK.Bounds.Width, look.Width);
  EXPECT_EQ(stub.pixelColor(inOK), Colour(kOK));
  EXPECT_EQ(stub.pixelColor(InsideOf(look.OK.Bounds, -4, 20, look)), Colour(kOK));
  EXPECT_NE(stub.pixelColor(InsideOf(look.OK.Bounds, -3, 20, look) - QPoint(look.OK.Bounds.Width, 0)), Colour(kOK));
  EXPECT_EQ(stub.pixelColor(InsideOf(look.Cancel.Bounds, 12, 8, look)), Colour(kCancel));
  // The gradient from its start at the top to its end at the bottom.
  const QPoint top(5, look.CaptionHeight), bottom(5, look.Height - 1);
  EXPECT_TRUE(Near(stub.pixelColor(top), Colour(kTop), 4)) << stub.pixelColor(top).name().toStdString();
  EXPECT_TRUE(Near(stub.pixelColor(bottom), Colour(kBottom), 4)) << stub.pixelColor(bottom).name().toStdString();
  // The caption bar in its colour, its text in the colour chosen for it.
  EXPECT_EQ(stub.pixelColor(look.Width / 2, 1), Colour(kBar));
  const QRect text(0, 0, look.Width / 2, look.CaptionHeight);
  EXPECT_GT(CountNear(stub, text, Colour(kBarText)), 40);
  EXPECT_EQ(CountNear(stub, text, Qt::white), 0);

  // Well inside the elements, the editor's mock-up and the viewer show the same colours.
  const QImage mockup = E.Mockup().RenderPlain(E.Mockup().size());
  for (const QPoint& at : {inOK, InsideOf(look.Cancel.Bounds, 12, 8, look), QPoint(look.Width / 2, 1)})
    EXPECT_EQ(mockup.pixelColor(at), stub.pixelColor(at)) << at.x() << "," << at.y();
}

// The editor with each shipped theme, on the layout, logo and messages pages, to be looked at.
class EditorWithShippedTheme : public EditorScreenTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(EditorWithShippedTheme, IsRenderedToAPicture) {
  const std::string name = GetParam();
  TSDFThemeEx theme;
  theme.ReadFromFile(test::SourceDataDir() / "themes" / (name + ".tsd"));
  E.Start({PathToQString(E.Folders.Program / "Themes" / (name + ".tsd"))});
  E.Form->resize(E.Form->sizeHint());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(E.Form.get()));
  Click(weOKButton, Qt::LeftButton);  // with the selection frame on it
  const QImage layout = E.Form->grab().toImage();
  test::SaveInBuildFolder(layout, "editor-" + name + ".png");
  const QPoint bar = E.Mockup().mapTo(E.Form.get(), QPoint(kDesignWindow.Width / 2, 2));
  EXPECT_EQ(layout.pixelColor(bar), Colour(theme.Layout().lblCaptionBack));

  auto* pages = E.Form->findChild<QTabWidget*>(QStringLiteral("tabPages"));
  pages->setCurrentIndex(1);
  test::SaveInBuildFolder(E.Form->grab().toImage(), "editor-" + name + "-logo.png");
  pages->setCurrentIndex(2);
  test::SaveInBuildFolder(E.Form->grab().toImage(), "editor-" + name + "-messages.png");
}

INSTANTIATE_TEST_SUITE_P(ShippedThemes, EditorWithShippedTheme,
                         ::testing::Values("Abendrot", "Ozean", "Standard", "Wald"));

}  // namespace
}  // namespace pakton

int main(int argc, char** argv) { return pakton::test::RunScreenTests(argc, argv); }
