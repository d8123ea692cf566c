// On a private X server at 96 dots per inch: the selection dialog with the shipped themes
// rendered to PNG files in the build folder, and the mock-up painter's picture of each theme
// against the stub's own window for that theme, element by element.

#include <gtest/gtest.h>

// Qt before the toolkit of the stub: X11's headers define names Qt's headers use.
#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <map>
#include <memory>

#include "TestSupport.h"
#include "QtScreenTest.h"
#include "XvfbServer.h"
#include "doubles/RecordingMessageBoxes.h"
#include "documents/USDFThemeEx.h"
#include "gui/MockupPainter.h"
#include "gui/QtConvert.h"
#include "gui/UThemeSelect.h"
#include "look/LayoutLook.h"
#include "platform/Files.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "StubWindow.h"

namespace pakton {
namespace {

const char* const kShippedThemes[] = {"Abendrot", "Ozean", "Standard", "Wald"};

// The stub window's pixels once it is on the screen and drawn; reading them is a round trip
// behind every drawing request sent.
QImage Capture(Fl_Window& window) {
  window.wait_for_expose();
  Fl::flush();
  window.make_current();
  std::unique_ptr<uchar[]> pixels(fl_read_image(nullptr, 0, 0, window.w(), window.h()));
  return QImage(pixels.get(), window.w(), window.h(), window.w() * 3, QImage::Format_RGB888)
      .convertToFormat(QImage::Format_RGB32);
}

// The colour most pixels of one row piece have: an element's fill, whatever text or
// picture detail lies on it.
QRgb FillColour(const QImage& image, int y, int left, int right) {
  std::map<QRgb, int> counts;
  for (int x = left; x < right; ++x) ++counts[image.pixel(x, y) & 0xFFFFFF];
  return std::max_element(counts.begin(), counts.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })->first;
}

struct TSample {
  std::string Name;
  int Y, Left, Right;
};

// The middle row of every element the stub shows, inside its edges; the background where no
// element lies on the window's middle row; the caption bar's middle row.
std::vector<TSample> Samples(const TWindowLook& look) {
  std::vector<TSample> samples{{"caption bar", look.CaptionHeight / 2, 2, look.Width / 2}};
  const int middle = (look.Height + look.CaptionHeight) / 2;
  int freeLeft = -1, freeRight = -1;
  for (int x = 0; x < look.Width && freeRight < 0; ++x) {
    bool covered = false;
    for (const TElementInfo& info : WindowElements()) {
      const TRect r = ElementBounds(look, info.Element);
      covered = covered || (x >= r.Left - 2 && x < r.Left + r.Width + 2 && middle - look.CaptionHeight >= r.Top - 2 &&
                            middle - look.CaptionHeight < r.Top + r.Height + 2 && r.Width > 0);
    }
    if (!covered && freeLeft < 0) freeLeft = x;
    if (covered && freeLeft >= 0) freeRight = x;
  }
  if (freeLeft >= 0) samples.push_back({"background", middle, freeLeft, freeRight < 0 ? look.Width : freeRight});
  for (const TElementInfo& info : WindowElements()) {
    const TRect r = ElementBounds(look, info.Element);
    if (!info.Shows(efBounds) || r.Width <= 4 || r.Height <= 0) continue;
    samples.push_back({std::string(info.Name), look.CaptionHeight + r.Top + r.Height / 2, r.Left + 2, r.Left + r.Width - 2});
  }
  return samples;
}

// A themes folder holding the shipped themes, as an installation makes it.
const std::filesystem::path& ThemesFolder() {
  static const test::TTempDir folder;
  static const bool filled = [] {
    for (const char* name : kShippedThemes)
      for (const char* extension : {".tsd", ".bmp"}) {
        const std::string file = std::string(name) + extension;
        std::filesystem::copy_file(test::SourceDataDir() / "themes" / file, folder / file);
      }
    return true;
  }();
  (void)filled;
  return folder.Path();
}

TEST(ScreenTest, SelectionDialogWithTheShippedThemes) {
  test::TRecordingMessageBoxes boxes;
  TfmThemeSelect dialog(boxes);
  dialog.SetDirectory(PathToQString(ThemesFolder()));
  dialog.SetDeleteButtonVisible(true);
  bool filled = false;
  QObject::connect(&dialog, &TfmThemeSelect::Filled, [&filled] { filled = true; });
  dialog.show();
  ASSERT_TRUE(test::WaitFor([&] { return filled && dialog.isVisible(); }));
  auto* list = dialog.findChild<QListWidget*>(QStringLiteral("AdvSearchList1"));
  EXPECT_EQ(list->count(), 8);  // four groups of one theme each
  EXPECT_EQ(dialog.SelectedTheme(), PathToQString(ThemesFolder() / "Abendrot.tsd"));
  test::SaveInBuildFolder(dialog.grab().toImage(), "gui-theme-select.png");

  QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("SearchBox1")), QStringLiteral("a"));
  QTest::keyClick(dialog.findChild<QLineEdit*>(QStringLiteral("SearchBox1")), Qt::Key_Down);
  EXPECT_EQ(dialog.SelectedTheme(), PathToQString(ThemesFolder() / "Ozean.tsd"));
  test::SaveInBuildFolder(dialog.grab().toImage(), "gui-theme-select-filter.png");
}

class PainterAgainstStub : public ::testing::TestWithParam<const char*> {};

// What the editor shows and previews is what the recipient sees: at the centre of each
// element both pictures have the same fill colour.
TEST_P(PainterAgainstStub, FillColoursAgreeAtEveryElement) {
  const std::string name = GetParam();
  TSDFThemeEx theme;
  theme.ReadFromFile(ThemesFolder() / (name + ".tsd"));
  const TSDFLayoutEx& layout = theme.Layout();
  const std::filesystem::path logo = ThemesFolder() / (name + ".bmp");

  TStubWindow window(ApplyLayout(layout, kDesignDpi));
  window.SetCaptionBar(theme.UrlText(), "");
  window.SetInfoText("<p></p>");
  window.SetLogo(ToBytes(ReadWholeFile(logo)), "");
  window.SetVoiceNote(ToBytes("RIFF"));
  window.SetHelpAddress(AddressOrEmpty(GetLang(layout, miHelpAddress)));
  window.ShowProgress(true);
  window.SetProgress(100);
  window.ShowCentred();
  const QImage stub = Capture(window);
  window.hide();

  TMockupPainter painter(layout, kDesignDpi);
  painter.Content.CaptionText = ToQString(theme.UrlText());
  painter.Content.Logo = QImage(PathToQString(logo));
  const QImage mockup = painter.Render();
  test::SaveInBuildFolder(stub, "gui-compare-" + name + "-stub.png");
  test::SaveInBuildFolder(mockup, "gui-compare-" + name + "-mockup.png");

  ASSERT_EQ(stub.size(), mockup.size());
  for (const TSample& sample : Samples(painter.Look())) {
    EXPECT_EQ(QColor(FillColour(mockup, sample.Y, sample.Left, sample.Right)).name().toStdString(),
              QColor(FillColour(stub, sample.Y, sample.Left, sample.Right)).name().toStdString())
        << name << ": " << sample.Name;
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedThemes, PainterAgainstStub, ::testing::ValuesIn(kShippedThemes));

}  // namespace
}  // namespace pakton

int main(int argc, char** argv) { return pakton::test::RunScreenTests(argc, argv); }
