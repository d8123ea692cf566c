// The editor's window offscreen, driven as a user drives it: start-up, the tools on the
// mock-up, the messages page, saving, the standard theme, loading, the preview and the end.

#include <QAction>
#include <QComboBox>
#include <QSlider>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include "EditorUnderTest.h"
#include "StubBitmap.h"
#include "editor/ColorSelector.h"
#include "editor/EditorDefaults.h"
#include "editor/LogoPixels.h"
#include "editor/LogoView.h"
#include "editor/ThemeNames.h"
#include "look/LayoutLook.h"
#include "platform/Files.h"
#include "platform/IniFile.h"

namespace pakton {

namespace {

using enum TWindowElement;

// Reads the theme afresh from the disk, so a test compares what was really written and not the
// document the editor holds.
TSDFThemeEx ReadTheme(const std::filesystem::path& file) {
  TSDFThemeEx theme;
  theme.ReadFromFile(file);
  return theme;
}

// The texts as one list, so a single comparison checks the wording, the order and that no further
// box was shown.
QStringList Texts(const std::vector<test::TRecordingMessageBoxes::TBox>& boxes) {
  QStringList texts;
  for (const auto& box : boxes) texts << box.Text;
  return texts;
}

}  // namespace

// Qt Test runs the private slots as tests, with init before and cleanup after each; a slot ending
// in _data supplies the rows for the test of its name. The helpers stand in the ordinary private
// section so that they are not run as tests themselves. Every test gets folders and a window of
// its own.
class EditorWindowTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<test::TEditorUnderTest> E;

  TForm1& Form() const { return *E->Form; }
  const TThemeDocument& Document() const { return E->Form->Document(); }
  // Finds a control by its object name. A missing one ends the whole run with its name, which is
  // clearer than a crash on a null pointer; renaming a control in the editor therefore shows up
  // here at once.
  template <class T = QToolButton>
  T* Control(const char* name) const {
    T* control = E->Form->findChild<T*>(QLatin1String(name));
    if (!control) qFatal("no control %s", name);
    return control;
  }
  void UseTool(const char* button) { Control(button)->click(); }
  void Click(TWindowElement element, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {}) {
    QTest::mouseClick(&E->Mockup(), button, keys, E->Mockup().CentreOf(element));
  }
  void SetColors(TColor left, TColor right) {
    Control<TColorSelector>("selLinkeFarbe")->SetColor(left);
    Control<TColorSelector>("selRechteFarbe")->SetColor(right);
  }
  // An edit, so that there is something unsaved.
  void Edit() {
    // A left click takes the left colour, so the OK button turns 0x0000FF, the value later checks
    // look for. The colour tool stays chosen and both selectors stay changed after this.
    UseTool("btnElementfarbe");
    SetColors(0x0000FF, 0x00FF00);
    Click(weOKButton);
    // A failed check leaves this helper and not the test that called it; the test is still marked
    // as failed.
    QVERIFY(Document().Modified());
  }
  QString ThemeQString(const std::string& name) const { return PathToQString(E->Theme(name)); }
  void ShowLogoPage() { Control<QTabWidget>("tabPages")->setCurrentIndex(1); }
  void OpenLogo(const QImage& image) {
    // The picture goes through a real PNG file, which keeps transparency, and through the editor's
    // own open button. The check at the end proves that the file dialog was really asked.
    const auto picture = E->Dir / "logo-quelle.png";
    QVERIFY(image.save(PathToQString(picture)));
    E->Files->Answers = {PathToQString(picture)};
    Control("btnLogoOeffnen")->click();
    QVERIFY(E->Files->Answers.empty());
  }

private slots:
  // The window is not made here, so that a test can prepare files before it calls Start.
  void init() { E = std::make_unique<test::TEditorUnderTest>(); }
  void cleanup() {
    // Hidden and not closed: closing would put the question about unsaved changes, which many
    // tests leave behind. Form is null when a test ended before making the window.
    if (E->Form) E->Form->hide();
    E.reset();
  }

  // --- Start-up ------------------------------------------------------------------------

  void aFreshAccountGetsTheShippedThemesAndStartsFromTheStandardTheme() {
    E->Start();
    // A sample of themes and logos, which are absent from the themes folder until the start-up
    // copies them.
    for (const char* file : {"Abendrot.tsd", "Abendrot.bmp", "Ozean.tsd", "Standard.tsd", "Wald.bmp"})
      QVERIFY2(std::filesystem::exists(E->Folders.Themes / file), file);
    QCOMPARE(Document().ThemeFile(), E->Theme("Standard"));
    QVERIFY(!Document().Modified());
    QVERIFY(!E->Mockup().Logo().isNull());  // Standard.bmp beside it
    QCOMPARE(E->PageCaption(), QStringLiteral(" Themenname: >>> Standard"));
    QVERIFY(E->Boxes->Shown.empty());
    QVERIFY(E->Sounds->Heard.isEmpty());
    QVERIFY(Form().windowTitle().startsWith(QStringLiteral("Velmora Pakton Editor - Version: ")));
    const TIniFile ini = TIniFile::Load(E->Folders.UserData / "VMPEditor.ini");
    // The default passed is true, so a key that was not written would fail the check instead of
    // passing unnoticed.
    QCOMPARE(ini.ReadBool("General", "FirstStart", true), false);
    QVERIFY(!ini.ReadString("Access", "Last Used").empty());
    QCOMPARE(Control("btnPosition")->isChecked(), true);
  }

  // A theme deleted by the user is not copied back on later starts.
  void onlyTheFirstStartCopiesTheShippedThemes() {
    E->Start();
    // The first window is gone but its folders stay, with FirstStart=0 now in the settings. The
    // second Start thus acts like a later run by the same user.
    E->Form.reset();
    std::filesystem::remove(E->Folders.Themes / "Wald.tsd");
    E->Start();
    QVERIFY(!std::filesystem::exists(E->Folders.Themes / "Wald.tsd"));
  }

  void aDamagedLastThemeIsSkipped() {
    // FirstStart=0 keeps the shipped themes from being copied, so the standard theme is put in
    // place by hand below. The damaged last theme costs one beep and no message, and the editor
    // falls back to the standard theme.
    E->Dir.Write("user/VMPEditor.ini", "[General]\nFirstStart=0\n[Themes]\nLastTheme=" + (E->Dir / "kaputt.tsd").string() + "\n");
    E->Dir.Write("kaputt.tsd", "kein Thema");
    std::filesystem::copy_file(test::SourceDataDir() / "themes/Standard.tsd", E->Theme("Standard"));
    E->Start();
    QCOMPARE(E->Sounds->Heard, QStringList{QStringLiteral("beep")});
    QCOMPARE(Document().ThemeFile(), E->Theme("Standard"));
    QVERIFY(E->Boxes->Shown.empty());
  }

  void theLastThemeAndTheColoursComeBack() {
    // There is no FirstStart key, so this counts as a first start. The themes folder is still
    // empty here: the shipped themes have to be copied before the last theme is loaded, or Wald
    // would not be found.
    E->Dir.Write("user/VMPEditor.ini", "[Themes]\nLastTheme=" + E->Theme("Wald").string() +
                                           "\nColor1=clRed\nColor2=$00123456\n[Settings]\nStartPopup=1\n");
    E->Start();
    QCOMPARE(Document().ThemeFile(), E->Theme("Wald"));
    QCOMPARE(Control<TColorSelector>("selLinkeFarbe")->Color(), 0x0000FFu);
    QCOMPARE(Control<TColorSelector>("selRechteFarbe")->Color(), 0x123456u);
    // Closing writes the settings. Nothing was edited, so no question comes up and both colours
    // must keep the form they were read in.
    QVERIFY(Form().close());
    const std::string ini = ReadWholeFile(E->Folders.UserData / "VMPEditor.ini");
    QVERIFY2(ini.find("Color1=clRed") != std::string::npos, ini.c_str());
    QVERIFY(ini.find("Color2=$00123456") != std::string::npos);
    QVERIFY(ini.find("StartPopup=1") != std::string::npos);
    QVERIFY(ini.find("LastTheme=" + E->Theme("Wald").string()) != std::string::npos);
  }

  // A folder nobody may write to is named in a message; the window still opens.
  void aThemesFolderThatCannotBeWrittenIsNamed() {
    // The parent of the themes folder is an ordinary file. Making a folder below it fails for
    // every user, whereas permission bits would not stop a test run as root.
    E->Folders.Themes = E->Dir / "gibt-es-nicht" / "themes";
    E->Dir.Write("gibt-es-nicht", "a file, so no folder can be made below it");
    E->Start();
    QCOMPARE(E->Boxes->Shown.size(), size_t{1});
    QCOMPARE(E->Boxes->Shown[0].Text, QStringLiteral("Beenden Sie bitte die Anwendung. Sie benötigen Schreibrechte im Verzeichnis: ") +
                                          PathToQString(E->Folders.Themes));
    QVERIFY(Form().isVisible());
    // Saving there fails with a message; the theme stays as it is.
    Edit();
    // The message comes last in the list, after the one from the start. The theme must still count
    // as modified, so that the edits are not taken as saved.
    QVERIFY(!Form().SaveStandard());
    QVERIFY(E->Boxes->Shown.back().Text.startsWith(QStringLiteral("Das Thema kann nicht gespeichert werden:\n")));
    QVERIFY(Document().Modified());
  }

  // The wizard starts the editor with its theme and learns from exit code 5 that it was saved.
  void aThemeGivenAtStartIsLoadedAndSavingItEndsWithExitCode5() {
    // The theme is given by its path in the source data, outside the themes folder. The exit code
    // stays 0 after loading and changes with the save; the next test makes the same save without a
    // given theme and expects 0.
    E->Start({PathToQString(test::SourceDataDir() / "themes/Ozean.tsd")});
    QCOMPARE(Document().Theme().ThemeName(), std::string("Ozean"));
    QCOMPARE(Form().ExitCode(), 0);
    E->Inputs->Answers = {QStringLiteral("Ozean Neu")};
    QVERIFY(Form().SaveTheme());
    QCOMPARE(Form().ExitCode(), kThemeSavedExitCode);
  }

  void savingWithoutAThemeGivenAtStartEndsWithExitCode0() {
    E->Start();
    E->Inputs->Answers = {QStringLiteral("Eigenes")};
    QVERIFY(Form().SaveTheme());
    QCOMPARE(Form().ExitCode(), 0);
  }

  void aSecondStartHandsItsThemeOver() {
    E->Start();
    // The second start may have run in another folder, so a relative name is resolved against the
    // folder passed with it: "Abendrot.tsd" here becomes the file in the themes folder.
    Form().OpenHandedOver({QStringLiteral("Abendrot.tsd")}, PathToQString(E->Folders.Themes));
    QCOMPARE(Document().ThemeFile(), E->Theme("Abendrot"));
  }

  // --- The mock-up and its tools -------------------------------------------------------

  void anElementDraggedPastTheRightEdgeStopsAtIt() {
    E->Start();
    TMockupView& mockup = E->Mockup();
    const QPoint start = mockup.CentreOf(weOKButton);
    QTest::mousePress(&mockup, Qt::LeftButton, {}, start);
    // Two moves make a real drag of it. The second one asks for 600 pixels to the right, more than
    // there is room for, and the button must stop with its right edge on the window's.
    QTest::mouseMove(&mockup, start + QPoint(300, 0));
    QTest::mouseMove(&mockup, start + QPoint(600, 0));
    QTest::mouseRelease(&mockup, Qt::LeftButton, {}, start + QPoint(600, 0));
    const TRect ok = Document().Bounds(weOKButton);
    QCOMPARE(ok.Left + ok.Width, kDesignWindow.Width);
    QVERIFY(Document().Modified());
    QCOMPARE(E->PageCaption(), QString::fromStdString(PositionCaption(ok)));
    QCOMPARE(E->StatusLine(), QString::fromStdString(PositionStatus(ok)));
    // The text is spelled out here as well, dash after the Y value included, since the comparison
    // above would follow any change made in PositionStatus.
    QCOMPARE(E->StatusLine(), QStringLiteral("Position/Größe:  X: %1 Y: %2- W: %3 H: %4")
                                  .arg(ok.Left).arg(ok.Top).arg(ok.Width).arg(ok.Height));
  }

  void ctrlAddsToTheSelectionAndTheArrowKeysMoveIt() {
    E->Start();
    // Both bounds are noted before anything moves. Each arrow key moves the whole selection by one
    // pixel, so Left is checked on one button and Down on the other; if Ctrl had replaced the
    // selection, the OK button would have stayed put.
    const TRect ok = Document().Bounds(weOKButton), cancel = Document().Bounds(weCancelButton);
    Click(weOKButton);
    Click(weCancelButton, Qt::LeftButton, Qt::ControlModifier);
    QTest::keyClick(&E->Mockup(), Qt::Key_Left);
    QTest::keyClick(&E->Mockup(), Qt::Key_Down);
    QCOMPARE(Document().Bounds(weOKButton).Left, ok.Left - 1);
    QCOMPARE(Document().Bounds(weCancelButton).Top, cancel.Top + 1);
    // Escape lets go; the keys then move nothing.
    QTest::keyClick(&E->Mockup(), Qt::Key_Escape);
    QTest::keyClick(&E->Mockup(), Qt::Key_Left);
    QCOMPARE(Document().Bounds(weOKButton).Left, ok.Left - 1);
  }

  void theElementColourToolTakesTheColourOfTheButtonUsed() {
    E->Start();
    UseTool("btnElementfarbe");
    SetColors(0x0000FF, 0x00FF00);
    Click(weOKButton);
    // The right button applies the right selector's colour, 0x00FF00. No tool change is needed
    // between the two clicks.
    Click(weCancelButton, Qt::RightButton);
    Click(weBackground, Qt::RightButton);
    QCOMPARE(Document().Color(weOKButton), 0x0000FFu);
    QCOMPARE(Document().Color(weCancelButton), 0x00FF00u);
    QCOMPARE(Document().Color(weBackground), 0x00FF00u);   // start: the button used
    QCOMPARE(Document().SecondColor(weBackground), 0x0000FFu);  // end: the other
    QVERIFY(E->Boxes->Shown.empty());
    Click(wePasswordLabel);
    QCOMPARE(Texts(E->Boxes->Shown), QStringList{QStringLiteral("Dieses Element ist transparent!")});
    QCOMPARE(E->Boxes->Shown[0].Caption, QStringLiteral("Velmora Pakton Editor"));
  }

  void furtherColoursComeFromTheColourDialog() {
    E->Start();
    auto* selector = Control<TColorSelector>("selRechteFarbe");
    // The first answer is a colour, the second stands for a cancelled dialog, which has to leave
    // the selector as it was.
    E->Colors->Answers = {QColor(0x11, 0x22, 0x33), std::nullopt};
    // Triggers the menu entry directly, found by its text. Opening the menu itself would block the
    // test until it closed.
    const auto more = [selector] {
      for (QAction* action : selector->menu()->actions())
        if (action->text() == TColorSelector::MoreColorsText()) action->trigger();
    };
    more();
    QCOMPARE(selector->Color(), RGBColor(0x11, 0x22, 0x33));
    more();  // cancelled
    QCOMPARE(selector->Color(), RGBColor(0x11, 0x22, 0x33));
    QCOMPARE(E->Colors->Calls.at(0).Title, QStringLiteral("Farbe für rechte Maustaste"));
    Control<TColorSelector>("selLinkeFarbe")->SetColor(0x445566);
    // Copies the left colour into the right selector, which held the colour from the dialog until
    // now.
    Control("btnFarbeKopieren")->click();
    QCOMPARE(selector->Color(), 0x445566u);
  }

  void theFontToolOpensTheDialogOrWithCtrlSetsTheTextColour() {
    E->Start();
    UseTool("btnSchrift");
    SetColors(0x0000FF, 0x00FF00);
    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSize(15);
    chosen.setItalic(true);
    E->Fonts->Answers = {chosen, std::nullopt};
    // The font and the text colour are kept in one record of the layout. Both are noted first, to
    // show that choosing a font leaves the colour alone.
    const TColor okText = Document().TextColor(weOKButton);
    const TSDFFont before = Document().Layout().btnOKTextColor;
    Click(weOKButton);
    // The dialog starts from the element's own font. A stored size of 0 or less is no usable point
    // size, so 8 is shown in its place.
    QCOMPARE(E->Fonts->Shown.at(0).pointSize(), before.size > 0 ? int(before.size) : 8);
    QCOMPARE(E->Fonts->Shown.at(0).bold(), before.Bold != 0);
    const TSDFFont font = Document().Font(weOKButton);
    QCOMPARE(font.Name.Text(), std::string("DejaVu Serif"));
    QCOMPARE(int(font.size), 15);
    QCOMPARE(int(font.Italic), 1);
    QCOMPARE(Document().TextColor(weOKButton), okText);
    Click(wePathLabel);  // cancelled
    // The platform's default face is shown by its name, and stays the default when kept.
    QVERIFY(Document().Font(weStatusLine).Name.IsEmpty());
    // The first click is cancelled and serves to learn which font the dialog is given. The second
    // hands the same family back with size 20: the stored name must stay empty, so that the theme
    // still follows the platform's default, while the size is taken.
    E->Fonts->Answers = {std::nullopt};
    Click(weStatusLine);
    QFont larger = E->Fonts->Shown.back();
    QVERIFY(!larger.family().isEmpty());
    larger.setPointSize(20);
    E->Fonts->Answers = {larger};
    Click(weStatusLine);
    QVERIFY(Document().Font(weStatusLine).Name.IsEmpty());
    QCOMPARE(int(Document().Font(weStatusLine).size), 20);
    // With Ctrl the font tool opens no dialog and sets the text colour, here from the right
    // selector because the right button is used. The line after next checks the same value in the
    // stored layout.
    Click(weCaptionBar, Qt::RightButton, Qt::ControlModifier);
    QCOMPARE(Document().TextColor(weCaptionBar), 0x00FF00u);
    QCOMPARE(TColor{Document().Layout().lblCaptionBackText}, 0x00FF00u);
    Click(weProgress);
    QCOMPARE(Texts(E->Boxes->Shown), QStringList{QStringLiteral("Dieses Elemente besitzt keinen Text!")});
  }

  void theCaptionToolAsksForTextsAndAddresses() {
    E->Start();
    UseTool("btnBeschriftung");
    // The caption bar must keep a caption; its address is asked after a new one.
    E->Inputs->Answers = {QStringLiteral("  "), QStringLiteral("Neue Kopfzeile"), QStringLiteral("https://example.org")};
    // The blank text uses up one answer and is refused, without a question for the address. The
    // second click takes the other two answers, the text first and then the address.
    Click(weCaptionBar);
    QCOMPARE(Texts(E->Boxes->Shown), QStringList{QStringLiteral("Das Element muss eine Beschriftung haben!")});
    QCOMPARE(E->Boxes->Shown[0].Caption, QStringLiteral("Velmora Pakton Editor"));
    Click(weCaptionBar);
    QCOMPARE(Document().Text(weCaptionBar), std::string("Neue Kopfzeile"));
    QCOMPARE(Document().Address(weCaptionBar), std::string("https://example.org"));
    // Index 1 is the first question of the second click; index 0 belongs to the refused one.
    QCOMPARE(E->Inputs->Asked.at(1).Caption, QStringLiteral("Neuer Text"));
    QCOMPARE(E->Inputs->Asked.at(1).Prompt, QStringLiteral("Beschriftung"));

    // An address that is no web or mail address is refused; the text is taken.
    E->Inputs->Answers = {QStringLiteral("Mehr dazu"), QStringLiteral("javascript:alert(1)")};
    // Text and address are judged separately: the new text is stored although the address is
    // refused, and the address ends up empty.
    Click(weWebLink);
    QCOMPARE(Document().Text(weWebLink), std::string("Mehr dazu"));
    QCOMPARE(Document().Address(weWebLink), std::string(""));
    QCOMPARE(E->Boxes->Shown.size(), size_t{2});

    // A label left empty is stored empty and shown with the placeholder.
    E->Inputs->Answers = {QString()};
    Click(wePasswordLabel);
    QCOMPARE(Document().Text(wePasswordLabel), std::string());
    E->Inputs->Answers = {std::nullopt};  // cancelled: no change, not even a question more
    Click(wePathLabel);
    QVERIFY(E->Inputs->Answers.empty());
    Click(weProgress);  // no caption: nothing asked
  }

  // --- The logo page ------------------------------------------------------------------

  void theLogoPageTakesTheLogoAndThePositionTool() {
    E->Start();
    // Another tool is chosen first, so that the check below shows the page change itself going
    // back to the position tool.
    UseTool("btnSchrift");
    ShowLogoPage();
    QVERIFY(Control("btnPosition")->isChecked());
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // 0x0000FF is pure red because the low byte holds red. The fully transparent picture must
    // therefore appear red all over.
    Control<TColorSelector>("selLinkeFarbe")->SetColor(0x0000FF);
    OpenLogo(image);
    QCOMPARE(E->Mockup().Logo().size(), QSize(40, 20));
    QCOMPARE(E->Mockup().Logo().pixelColor(5, 5), QColor(Qt::red));  // transparent: the left colour
    QVERIFY(Document().Modified());
  }

  // Transparent parts take the background colour, half-transparent ones a blend; the file is
  // the uncompressed 24-bit bitmap the stub reads, read here field by field.
  void aTransparentPictureIsStoredFlatOnItsBackgroundAsA24BitBitmap() {
    E->Start();
    QImage image(5, 3, QImage::Format_ARGB32);  // 5 x 3 bytes per row: padded to 16
    image.fill(Qt::transparent);
    image.setPixelColor(0, 0, QColor(255, 0, 0));
    image.setPixelColor(4, 2, QColor(0, 0, 255));
    image.setPixelColor(2, 1, QColor(0, 255, 0, 128));
    Control<TColorSelector>("selLinkeFarbe")->SetColor(RGBColor(10, 20, 30));
    OpenLogo(image);
    E->Inputs->Answers = {QStringLiteral("Transparent")};
    QVERIFY(Form().SaveTheme());
    const std::string bmp = ReadWholeFile(E->Folders.Themes / "Transparent.bmp");
    // Bitmap files keep numbers with the low byte first. The cast to uint8_t stops bytes above 127
    // from turning negative and spoiling the upper bits.
    const auto u16 = [&](size_t at) { return unsigned(uint8_t(bmp[at])) | unsigned(uint8_t(bmp[at + 1])) << 8; };
    const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    QCOMPARE(bmp.substr(0, 2), std::string("BM"));
    QCOMPARE(size_t{u32(2)}, bmp.size());
    // Bytes 10 to 13 hold the place where the pixels start; all pixel positions below count from
    // there.
    const size_t pixels = u32(10);
    QCOMPARE(u32(14), 40u);  // the plain info header
    QCOMPARE(u32(18), 5u);
    QCOMPARE(u32(22), 3u);   // positive: bottom row first
    QCOMPARE(u16(26), 1u);
    QCOMPARE(u16(28), 24u);
    QCOMPARE(u32(30), 0u);   // not compressed
    // A row has 5 x 3 = 15 bytes and is padded to 16, a multiple of four. Three rows make 48
    // bytes, and nothing may follow them.
    QCOMPARE(bmp.size(), pixels + 3 * 16);
    const auto bgr = [&](int x, int y) {
      // The rows are stored from the bottom up, so row y is found at 2 - y. Pixel (0, 0) lies 2 x
      // 16 = 32 bytes after the start, pixel (4, 2) at 4 x 3 = 12.
      const size_t at = pixels + size_t(2 - y) * 16 + size_t(x) * 3;
      return QColor(uint8_t(bmp[at + 2]), uint8_t(bmp[at + 1]), uint8_t(bmp[at]));
    };
    QCOMPARE(bgr(0, 0), QColor(255, 0, 0));
    QCOMPARE(bgr(4, 2), QColor(0, 0, 255));
    QCOMPARE(bgr(1, 0), QColor(10, 20, 30));
    QCOMPARE(bgr(2, 1), QColor(5, 138, 15));  // (0,255,0) at 128 over (10,20,30)
    // The stub's own decoder reads the same.
    const auto decoded = DecodeBitmap(ToBytes(bmp));
    QVERIFY(decoded.has_value());
    // The decoder gives red, green, blue from the top row down, so its first three bytes are pixel
    // (0, 0) although the file ends with that row.
    QCOMPARE(QColor(decoded->Pixels[0], decoded->Pixels[1], decoded->Pixels[2]), QColor(255, 0, 0));
    QCOMPARE(E->Mockup().Logo().pixelColor(1, 0), QColor(10, 20, 30));
  }

  void aHugePictureIsFittedBelowTheStubsLimit() {
    E->Start();
    QImage image(6000, 3000, QImage::Format_RGB32);
    image.fill(QColor(200, 100, 50));
    OpenLogo(image);
    // The longer side is brought down to 4096 and the other follows in proportion: 3000 x 4096 /
    // 6000 = 2048. The mock-up already shows the smaller picture, before any save.
    QCOMPARE(E->Mockup().Logo().size(), QSize(4096, 2048));
    E->Inputs->Answers = {QStringLiteral("Riesig")};
    QVERIFY(Form().SaveTheme());
    const auto decoded = DecodeBitmap(ToBytes(ReadWholeFile(E->Folders.Themes / "Riesig.bmp")));
    QVERIFY(decoded.has_value());
    QCOMPARE(QSize(decoded->Width, decoded->Height), QSize(4096, 2048));
    QCOMPARE(QColor(decoded->Pixels[0], decoded->Pixels[1], decoded->Pixels[2]), QColor(200, 100, 50));
  }

  // Every tool is one step, and undo walks back through them one by one.
  void theToolsChangeThePictureAndUndoGoesBackStepByStep() {
    E->Start();
    QImage image(386, 338, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 10));
    // One white pixel in the corner makes the two mirrorings visible; on an evenly coloured
    // picture they would change nothing.
    image.setPixelColor(0, 0, Qt::white);
    OpenLogo(image);
    // Opening a picture is not a step of its own: undo starts out switched off, and the opened
    // picture is the first of the states.
    QVERIFY(!Control("btnUndo")->isEnabled());
    std::vector<QImage> states{E->Mockup().Logo()};
    // Each step must really change the picture. Otherwise two neighbouring states would be equal
    // and an undo that did nothing could pass.
    const auto step = [&](const char* button) {
      Control(button)->click();
      QVERIFY2(E->Mockup().Logo() != states.back(), button);
      states.push_back(E->Mockup().Logo());
    };
    step("btnGraustufen");
    // The usual weights for brightness give 0.299 x 200 + 0.587 x 40 + 0.114 x 10 = 84.4, hence 84
    // in all three channels.
    QCOMPARE(E->Mockup().Logo().pixelColor(5, 5), QColor(84, 84, 84));
    step("btnHorizontalSpiegeln");
    // The picture is 386 pixels wide, so column 0 moves to column 385. The vertical mirroring then
    // takes row 0 to row 337.
    QCOMPARE(E->Mockup().Logo().pixelColor(385, 0), QColor(Qt::white));
    step("btnVertikalSpiegeln");
    QCOMPARE(E->Mockup().Logo().pixelColor(385, 337), QColor(Qt::white));
    // The first answer picks the negative, where 255 - 84 = 171. The second cancels the dialog: it
    // is shown again but must add no step, or the walk back below would be off by one.
    E->LogoDialogs->Effects = {TLogoEffect::leNegative, std::nullopt};
    step("btnEffekte");
    QCOMPARE(E->Mockup().Logo().pixelColor(5, 5), QColor(171, 171, 171));
    Control("btnEffekte")->click();  // cancelled: no step
    QCOMPARE(E->LogoDialogs->Shown.size(), size_t{2});
    // Full lightness turns the grey white. As all pixels are then alike, the fit that follows is
    // checked by its size.
    E->LogoDialogs->Adjustments = {TColorAdjustment{.Lightness = 100}};
    step("btnFarbenSaettigung");
    QCOMPARE(E->Mockup().Logo().pixelColor(5, 5), QColor(Qt::white));
    const TRect box = Document().Bounds(weLogo);
    // The box must differ from the picture in both directions. If the picture already fitted, the
    // last step would change nothing and fail for the wrong reason.
    QVERIFY(box.Width != 386 && box.Height != 338);
    step("btnGrafikAnpassen");  // into the logo box, whose proportions differ
    const QSize fitted = E->Mockup().Logo().size();
    // The proportions are kept, so one side reaches the box's edge and the other stays within it.
    QVERIFY((fitted.width() == box.Width && fitted.height() <= box.Height) ||
            (fitted.height() == box.Height && fitted.width() <= box.Width));
    // Six steps leave seven states. The loop begins at index 5, the state before the last step,
    // and ends at 0, the picture as it was opened; undo must be available before each of the
    // clicks.
    for (size_t back = states.size() - 1; back-- > 0;) {
      QVERIFY(Control("btnUndo")->isEnabled());
      Control("btnUndo")->click();
      QCOMPARE(E->Mockup().Logo(), states[back]);
    }
    QVERIFY(!Control("btnUndo")->isEnabled());
  }

  void theLayoutPagesButtonFitsTheLogoIntoItsBox() {
    E->Start();
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(Qt::blue);
    OpenLogo(image);
    Control<QTabWidget>("tabPages")->setCurrentIndex(0);
    Control("btnLogoAnpassen")->click();
    const TRect box = Document().Bounds(weLogo);  // the standard theme's: 354 x 177
    // 354 / 100 and 177 / 50 are both 3.54, so with this box the picture fills it exactly. The
    // check uses FittedSize so that it still holds if the box changes.
    const TPixelSize fitted = FittedSize({100, 50}, {box.Width, box.Height});
    QCOMPARE(E->Mockup().Logo().size(), QSize(fitted.Width, fitted.Height));
    QVERIFY(fitted.Width == box.Width || fitted.Height == box.Height);
  }

  // Choosing the background colour lays the picture on it for good; undo brings the
  // transparency back. Saved as PNG the picture keeps it.
  void theBackgroundColourFlattensThePicture() {
    E->Start();
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    OpenLogo(image);
    auto* background = Control<TColorSelector>("selHintergrund");
    // The entry is taken by its place in the menu, so colours added or moved before it would
    // change what is picked here.
    background->menu()->actions().at(9)->trigger();  // red
    QCOMPARE(E->Mockup().Logo().pixelColor(1, 1), QColor(Qt::red));
    Control<TColorSelector>("selLinkeFarbe")->SetColor(0xFF0000);  // blue: no longer transparent
    // The logo's background selector follows the left colour. The picture itself stays red, since
    // its transparent parts were already replaced.
    QCOMPARE(background->Color(), 0xFF0000u);
    QCOMPARE(E->Mockup().Logo().pixelColor(1, 1), QColor(Qt::red));
    // Undo brings back the transparent picture, which is then shown on the colour now chosen,
    // blue, and not on the earlier red.
    Control("btnUndo")->click();
    QCOMPARE(E->Mockup().Logo().pixelColor(1, 1), QColor(Qt::blue));

    const auto png = E->Dir / "bild.png";
    // The name ends in .png although bmp is the default suffix, and a PNG file must result. An
    // alpha of 0 in it shows that the colour seen on the screen is not saved into the picture.
    E->Files->Answers = {PathToQString(png)};
    Control("btnLogoSpeichern")->click();
    QCOMPARE(E->Files->Calls.back().Title, QStringLiteral("Bilddatei speichern"));
    QCOMPARE(E->Files->Calls.back().Filter, QStringLiteral("Windows Bitmap (BMP)|*.bmp|PNG-Grafik (PNG)|*.png"));
    QCOMPARE(E->Files->Calls.back().DefaultSuffix, QStringLiteral("bmp"));
    QCOMPARE(QImage(PathToQString(png)).pixelColor(1, 1).alpha(), 0);
  }

  // The zoom list and the slider follow each other; a new picture is fitted again.
  void theZoomListAndSliderShowTheLogoLargerOrSmaller() {
    E->Start();
    ShowLogoPage();
    QImage image(100, 80, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    OpenLogo(image);
    auto* view = Control<TLogoView>("imgLogoLarge");
    auto* zoom = Control<QComboBox>("cbZoom");
    auto* slider = Control<QSlider>("tbZoom");
    QCOMPARE(zoom->currentText(), QStringLiteral("Fit"));
    // Changing the list's text from code does not count as a choice by the user, so the signal for
    // one is sent directly.
    zoom->textActivated(QStringLiteral("400 %"));
    QCOMPARE(view->ShownPercent(), 400);
    // 100 x 80 at 400 % is 400 x 320. The widget is never smaller than the viewport, which may be
    // the larger of the two.
    QCOMPARE(view->widget()->size(), QSize(400, 320).expandedTo(view->viewport()->size()));
    const int at400 = slider->value();
    // Half of the slider's way to 400 % shows less than 100 %, where an even scale would show
    // about 200 %. The list has to take over the resulting percentage even if it is none of its
    // own entries.
    slider->setValue(at400 / 2);
    QVERIFY(view->ShownPercent() < 100 && view->ShownPercent() > 5);
    QCOMPARE(zoom->currentText(), QStringLiteral("%1 %").arg(view->ShownPercent()));
    // 1600 % is the upper end of the slider. Opening a picture then drops this zoom and returns to
    // "Fit".
    zoom->textActivated(QStringLiteral("1600 %"));
    QCOMPARE(slider->value(), slider->maximum());
    OpenLogo(image);
    QCOMPARE(zoom->currentText(), QStringLiteral("Fit"));
  }

  void aPictureThatCannotBeReadKeepsTheLogo() {
    E->Start();
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    OpenLogo(image);
    // The ending says PNG but the content is no picture. One message is shown and the 8 x 8 logo
    // from before stays.
    E->Files->Answers = {PathToQString(E->Dir.Write("kaputt.png", "kein Bild"))};
    Control("btnLogoOeffnen")->click();
    QCOMPARE(E->Boxes->Shown.size(), size_t{1});
    QCOMPARE(E->Mockup().Logo().size(), QSize(8, 8));
    // With this 8 x 8 picture fitting and effects are switched off while greyscale can still be
    // used.
    QVERIFY(!Control("btnGrafikAnpassen")->isEnabled());
    QVERIFY(!Control("btnEffekte")->isEnabled());
    QVERIFY(Control("btnGraustufen")->isEnabled());
  }

  // Offscreen there is no screen to read: the pipettes say so instead of failing.
  void thePipettesAreSwitchedOffWhereTheScreenCannotBeRead() {
    E->Start();
    for (const char* name : {"btnPipette", "btnPipetteLogo"}) {
      QVERIFY2(!Control(name)->isEnabled(), name);
      QVERIFY2(!Control(name)->toolTip().isEmpty(), name);
    }
  }

  // --- The messages page ---------------------------------------------------------------

  void theMessagesGridShowsEveryEntryAndTakesTheUsersTexts() {
    E->Start();
    auto* grid = Control<QTableWidget>("gridMessages");
    // A row's index is the message's index in the document, counted from 0, whereas the first
    // column shows numbers from 1. The explanation, the original text and the user's text follow
    // in columns 1 to 3.
    QCOMPARE(grid->rowCount(), 51);
    QCOMPARE(grid->horizontalHeaderItem(3)->text(), QStringLiteral("Übersetzung (Ihr Text)"));
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("Titel des Dialogs"));
    QCOMPARE(grid->item(9, 2)->text(), QStringLiteral("Das eingegebene Passwort ist falsch"));
    QVERIFY(!(grid->item(9, 2)->flags() & Qt::ItemIsEditable));
    // Changing the cell is enough: the grid passes the text on to the document, which then counts
    // as modified.
    grid->item(9, 3)->setText(QStringLiteral("Falsch!"));
    QCOMPARE(Document().Message(9), std::string("Falsch!"));
    QVERIFY(Document().Modified());
    // After a double-click on the original text, the user's column and the document both hold that
    // text.
    emit grid->cellDoubleClicked(20, 2);
    QCOMPARE(grid->item(20, 3)->text(), QStringLiteral("Bitte geben Sie das vereinbarte Passwort an"));
    QCOMPARE(Document().Message(20), std::string("Bitte geben Sie das vereinbarte Passwort an"));
  }

  void originalRefillsTheTextsAfterTheQuestion() {
    E->Start();
    auto* grid = Control<QTableWidget>("gridMessages");
    grid->item(9, 3)->setText(QStringLiteral("Falsch!"));
    // The first click is answered with No and must leave the changed text alone; the second,
    // answered with Yes, refills both the document and the grid.
    E->Boxes->Answers = {TAnswer::anNo, TAnswer::anYes};
    Control<QPushButton>("btnOriginal")->click();
    QCOMPARE(Document().Message(9), std::string("Falsch!"));
    Control<QPushButton>("btnOriginal")->click();
    QCOMPARE(Document().Message(9), std::string("Das eingegebene Passwort ist falsch"));
    QCOMPARE(grid->item(9, 3)->text(), QStringLiteral("Das eingegebene Passwort ist falsch"));
    QCOMPARE(E->Boxes->Shown.at(0).Text,
             QStringLiteral("Sind Sie sicher, dass Sie die Übersetzung mit dem Originaltext überschreiben möchten?"));
    QCOMPARE(E->Boxes->Shown.at(0).Caption, Form().windowTitle());
  }

  void messageTablesAreSavedAndOpened() {
    E->Start();
    auto* grid = Control<QTableWidget>("gridMessages");
    grid->item(0, 3)->setText(QStringLiteral("Mein Titel"));
    const auto saved = E->Dir / "tabelle.tra";
    E->Files->Answers = {PathToQString(saved)};
    Control<QPushButton>("btnTabelleSpeichern")->click();
    QCOMPARE(E->Files->Calls.at(0).Title, QStringLiteral("Speichern einer Nachrichten-Tabelle"));
    QCOMPARE(E->Files->Calls.at(0).Filter, QStringLiteral("Nachrichten Tabelle (*.tra)|*.tra"));
    const std::string bytes = ReadWholeFile(saved);
    // The file is the bare table without a header. Over the grid's 51 rows that makes 200 bytes
    // for each text, so a change to the table's layout would make files saved earlier unreadable.
    QCOMPARE(bytes.size(), size_t{10200});
    TTextMessageTable table;
    // The size was checked first, and a failed check leaves the test, so the copy does not read
    // past the end of a short file.
    std::memcpy(&table, bytes.data(), sizeof table);
    QCOMPARE(table.Entries[0].Text(), std::string("Mein Titel"));
    QCOMPARE(table.Entries[9].Text(), std::string("Das eingegebene Passwort ist falsch"));  // blank: its default

    // A longer file is read up to the table's size.
    table.Entries[3].SetText("Aus der Datei");
    // Seven bytes follow the table. They have to be ignored without a message, and the table
    // before them taken as usual.
    const auto longer = E->Dir.Write("lang.tra", std::string(reinterpret_cast<const char*>(&table), sizeof table) + "zu viel");
    E->Files->Answers = {PathToQString(longer)};
    Control<QPushButton>("btnTabelleOeffnen")->click();
    QCOMPARE(E->Files->Calls.at(1).Title, QStringLiteral("Auswahl eine Nachrichten-Tabelle"));
    QCOMPARE(E->Files->Calls.at(1).Filter, QStringLiteral("Nachrichten Tabelle(*.tra)|*.tra"));
    QCOMPARE(grid->item(3, 3)->text(), QStringLiteral("Aus der Datei"));
    QCOMPARE(Document().Message(3), std::string("Aus der Datei"));
    QVERIFY(E->Boxes->Shown.empty());
  }

  // --- Saving --------------------------------------------------------------------------

  void savingWritesTheThemeItsLogoAndItsPreview() {
    E->Start();
    Edit();
    // The blanks around the name are cut off before it is used, both for the file and for the name
    // stored in the theme.
    E->Inputs->Answers = {QStringLiteral(" Blue Dream ")};
    QVERIFY(Form().SaveTheme());
    QCOMPARE(E->Inputs->Asked.at(0).Caption, QStringLiteral("Themenbezeichnung"));
    QCOMPARE(E->Inputs->Asked.at(0).Prompt, QStringLiteral("Name(z.B. Blue Dream)"));
    QCOMPARE(E->Inputs->Asked.at(0).Initial, QStringLiteral("Standard"));
    const auto file = E->Theme("Blue Dream");
    const TSDFThemeEx theme = ReadTheme(file);
    QCOMPARE(theme.ThemeName(), std::string("Blue Dream"));
    // The theme names its logo by the full path beside it in the themes folder.
    QCOMPARE(theme.LogoFile(), (E->Folders.Themes / "Blue Dream.bmp").string());
    QCOMPARE(TColor{theme.Layout().btnOKColor}, 0x0000FFu);
    QCOMPARE(theme.Layout().MessageTable.Entries[0].Text(), std::string("Velmora Pakton"));
    // The logo reads back with the stub's own decoder.
    const auto logo = DecodeBitmap(ToBytes(ReadWholeFile(E->Folders.Themes / "Blue Dream.bmp")));
    QVERIFY(logo.has_value());
    QCOMPARE(QSize(logo->Width, logo->Height), E->Mockup().Logo().size());
    // The corner pixel is compared with the logo shown in the mock-up, so a picture stored upside
    // down or with swapped colours is likely to show.
    const QRgb corner = E->Mockup().Logo().pixel(0, 0);
    QCOMPARE(QColor(logo->Pixels[0], logo->Pixels[1], logo->Pixels[2]), QColor(corner));
    const QImage preview(PathToQString(E->Folders.Themes / "Blue Dream.jpg"));
    QCOMPARE(preview.size(), QSize(300, 160));
    QVERIFY(!Document().Modified());
    QCOMPARE(Document().ThemeFile(), file);
    QCOMPARE(E->PageCaption(), QStringLiteral(" Themenname: >>> Blue Dream"));
    // No temporary file is left beside them.
    int files = 0;
    // The three files are the theme, its logo and its preview. Anything else with the same stem
    // would raise the count.
    for (const auto& entry : std::filesystem::directory_iterator(E->Folders.Themes))
      files += entry.path().stem() == "Blue Dream";
    QCOMPARE(files, 3);
  }

  void savingUnderAnExistingNameAsksFirst() {
    E->Start();
    Edit();
    const std::string before = ReadWholeFile(E->Theme("Wald"));
    // One name and one answer for each of the two attempts: first No, then Yes.
    E->Inputs->Answers = {QStringLiteral("Wald"), QStringLiteral("Wald")};
    E->Boxes->Answers = {TAnswer::anNo, TAnswer::anYes};
    QVERIFY(!Form().SaveTheme());
    QCOMPARE(E->Boxes->Shown.at(0).Text,
             QStringLiteral("Eine Themendatei mit Namen %1 existiert bereits. Möchten Sie \ndiese überschreiben?")
                 .arg(ThemeQString("Wald")));
    QCOMPARE(E->Boxes->Shown.at(0).Icon, TBoxIcon::biWarning);
    // After No the older theme must be the same byte for byte, and the edits are still open, so
    // the second attempt can save them.
    QCOMPARE(ReadWholeFile(E->Theme("Wald")), before);
    QVERIFY(Document().Modified());
    QVERIFY(Form().SaveTheme());
    QCOMPARE(TColor{ReadTheme(E->Theme("Wald")).Layout().btnOKColor}, 0x0000FFu);
  }

  // Each row gives the answer to the name question and the message expected for it. An empty
  // message means that no box may appear, as when the user cancels.
  void aCancelledOrRefusedSaveKeepsTheEdits_data() {
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("cancelled") << std::optional<QString>() << QString();
    QTest::newRow("empty") << std::optional<QString>(QStringLiteral("  ")) << QStringLiteral("Sie müssen einen Themennamen eingeben!");
    QTest::newRow("a folder") << std::optional<QString>(QStringLiteral("../etc/x")) << QString::fromStdString(ThemeNameMessage(TThemeNameProblem::npSeparator));
    QTest::newRow("hidden") << std::optional<QString>(QStringLiteral(".x")) << QString::fromStdString(ThemeNameMessage(TThemeNameProblem::npDots));
  }
  void aCancelledOrRefusedSaveKeepsTheEdits() {
    QFETCH(std::optional<QString>, name);
    QFETCH(QString, message);
    E->Start();
    Edit();
    // The entries are counted before and after. A refused save must leave no new file behind,
    // under whatever name.
    const auto before = std::distance(std::filesystem::directory_iterator(E->Folders.Themes), {});
    E->Inputs->Answers = {name};
    QVERIFY(!Form().SaveTheme());
    QCOMPARE(Texts(E->Boxes->Shown), message.isEmpty() ? QStringList() : QStringList{message});
    QVERIFY(Document().Modified());
    QCOMPARE(Document().Color(weOKButton), 0x0000FFu);
    QCOMPARE(std::distance(std::filesystem::directory_iterator(E->Folders.Themes), {}), before);
  }

  void standardSavesTheStandardThemeWithoutQuestions() {
    // The theme's path names a file that the first start has yet to copy, so copying has to come
    // before the theme given at the start is loaded.
    E->Start({PathToQString(E->Theme("Ozean"))});
    Edit();
    QVERIFY(Form().SaveStandard());
    const TSDFThemeEx standard = ReadTheme(E->Theme("Standard"));
    // The document came from Ozean, yet the saved theme has to carry the name Standard, and from
    // then on the editor works on the standard theme's file.
    QCOMPARE(standard.ThemeName(), std::string("Standard"));
    QCOMPARE(TColor{standard.Layout().btnOKColor}, 0x0000FFu);
    QCOMPARE(standard.Template(), tmplNormal);
    QVERIFY(DecodeBitmap(ToBytes(ReadWholeFile(E->Folders.Themes / "Standard.bmp"))).has_value());
    QCOMPARE(QImage(PathToQString(E->Folders.Themes / "Standard.jpg")).size(), QSize(300, 160));
    QCOMPARE(Document().ThemeFile(), E->Theme("Standard"));
    QVERIFY(!Document().Modified());
    QVERIFY(E->Boxes->Shown.empty());
    QVERIFY(E->Inputs->Asked.empty());
  }

  // A theme without a logo does not take over the logo of an older theme of its name.
  void aThemeWithoutLogoRemovesTheOlderLogo() {
    E->Start();
    // The first Yes confirms the new theme, which has no logo. The second, below, allows the
    // existing Wald to be overwritten.
    E->Boxes->Answers = {TAnswer::anYes};
    Form().NewTheme();
    QVERIFY(E->Mockup().Logo().isNull());
    E->Inputs->Answers = {QStringLiteral("Wald")};
    E->Boxes->Answers = {TAnswer::anYes};
    QVERIFY(Form().SaveTheme());
    QVERIFY(!std::filesystem::exists(E->Folders.Themes / "Wald.bmp"));
    QVERIFY(std::filesystem::exists(E->Folders.Themes / "Wald.jpg"));
  }

  // --- New theme, loading, closing ------------------------------------------------------

  void aNewThemeIsAskedForAndCancelKeepsTheEdits() {
    E->Start();
    Edit();
    // No to the first question ends it there: the edits stay and the question about saving them is
    // not reached.
    E->Boxes->Answers = {TAnswer::anNo};
    Form().NewTheme();
    QVERIFY(Document().Modified());
    // Now the new theme is confirmed but the question about saving is cancelled, which must keep
    // the edits too.
    E->Boxes->Answers = {TAnswer::anYes, TAnswer::anCancel};
    Form().NewTheme();
    // Box 0 is the declined question and box 1 the confirmed one, so the question about saving is
    // found at index 2.
    QCOMPARE(E->Boxes->Shown.at(2).Text, QStringLiteral("Die aktuelle Themedatei wurde geändert!\nMöchten Sie die Änderungen speichern?"));
    QVERIFY(Document().Modified());
    QCOMPARE(Document().Color(weOKButton), 0x0000FFu);
    E->Boxes->Answers = {TAnswer::anYes, TAnswer::anNo};
    Control("btnNeuesThema")->click();
    QVERIFY(!Document().Modified());
    QVERIFY(Document().ThemeFile().empty());
    // The bounds come from the editor's built-in layout, not from the standard theme on the disk,
    // and no file belongs to the theme yet.
    QCOMPARE(Document().Bounds(weOKButton), DesignBounds(EditorDefaultLayout(), weOKButton));
    QCOMPARE(E->PageCaption(), QStringLiteral(" Themenname: >>> Neu"));
  }

  void loadingTakesTheChosenTheme() {
    E->Start();
    E->ChosenTheme = ThemeQString("Wald");
    Control<QPushButton>("btnLaden")->click();
    QCOMPARE(E->ChoiceFolder, PathToQString(E->Folders.Themes));
    QCOMPARE(Document().ThemeFile(), E->Theme("Wald"));
    // Cancelled: nothing changes.
    E->ChosenTheme.clear();
    Control<QPushButton>("btnLaden")->click();
    QCOMPARE(Document().ThemeFile(), E->Theme("Wald"));
    // Unsaved changes are offered first; cancel keeps them and chooses nothing.
    Edit();
    // The folder is filled in when the chooser is called. If it is still empty afterwards, the
    // chooser was not opened.
    E->ChoiceFolder.clear();
    E->Boxes->Answers = {TAnswer::anCancel};
    Control<QPushButton>("btnLaden")->click();
    QVERIFY(E->ChoiceFolder.isEmpty());
    QVERIFY(Document().Modified());
    // A damaged theme is reported; the edits stay.
    E->ChosenTheme = PathToQString(E->Dir.Write("themes/Kaputt.tsd", std::string("\x03\x04\0\0", 4)));
    // No declines to save and lets the chooser open. The edits are not given up at that point:
    // they go when another theme has been read, and this one cannot be.
    E->Boxes->Answers = {TAnswer::anNo};
    Control<QPushButton>("btnLaden")->click();
    QCOMPARE(E->Boxes->Shown.back().Text,
             QStringLiteral("Das Thema %1 kann nicht geladen werden:\nThema hat falsches Format!").arg(E->ChosenTheme));
    QVERIFY(Document().Modified());
  }

  void closingWithUnsavedChangesAsks_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    // The answers are kept as plain numbers in the table and turned back into TAnswer in the test.
    QTest::newRow("yes, saved") << int(TAnswer::anYes) << true;
    QTest::newRow("no") << int(TAnswer::anNo) << true;
    QTest::newRow("cancel") << int(TAnswer::anCancel) << false;
  }
  void closingWithUnsavedChangesAsks() {
    QFETCH(int, answer);
    QFETCH(bool, closes);
    E->Start();
    Edit();
    E->Boxes->Answers = {TAnswer(answer)};
    // The name is needed by the Yes row alone; in the other two the question for it does not come
    // up and the answer is left over.
    E->Inputs->Answers = {QStringLiteral("Beim Beenden")};
    QCOMPARE(Form().close(), closes);
    QCOMPARE(E->Boxes->Shown.at(0).Text,
             QStringLiteral("Sie haben Änderungen an der aktuellen Themendatei \nvorgenommen. Möchten Sie die Änderungen speichern?"));
    QCOMPARE(std::filesystem::exists(E->Theme("Beim Beenden")), TAnswer(answer) == TAnswer::anYes);
    // After No the window closes with the document still marked as modified: the edits are
    // dropped, not saved.
    QCOMPARE(Document().Modified(), TAnswer(answer) != TAnswer::anYes);
  }

  void closingWhileTheSaveIsCancelledKeepsTheWindow() {
    E->Start();
    Edit();
    E->Boxes->Answers = {TAnswer::anYes};
    // Yes asks for a save, but the name question is then cancelled. Nothing was saved, so the
    // window has to stay open or the edits would be lost.
    E->Inputs->Answers = {std::nullopt};
    QVERIFY(!Form().close());
    QVERIFY(Document().Modified());
  }

  // Each page opens its own help page, with the help button or F1.
  void helpOpensThePageOfTheShownPage() {
    E->Start();
    auto* pages = Control<QTabWidget>("tabPages");
    QStringList opened;
    for (int page = 0; page < pages->count(); ++page) {
      pages->setCurrentIndex(page);
      Control<QPushButton>("btnHilfe")->click();
      // One click opens one page, so the number of pages opened keeps step with the loop.
      QCOMPARE(E->OpenedHelp.size(), size_t(page + 1));
      opened << QFileInfo(E->OpenedHelp.back().toLocalFile()).fileName();
    }
    QCOMPARE(opened, (QStringList{"220.html", "210.html", "230.html"}));
    // The key is sent to the window and not to a widget, because shortcuts are looked up there and
    // need the window to be active.
    Form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Form()));
    QTest::keyClick(Form().windowHandle(), Qt::Key_F1);
    // The loop ended on the last page, so F1 has to open that page's help once more.
    QCOMPARE(QFileInfo(E->OpenedHelp.back().toLocalFile()).fileName(), QStringLiteral("230.html"));
  }

  // --- Preview -------------------------------------------------------------------------

  void thePreviewRunsTheViewerUntilTheUserClicksIntoTheEditor() {
    E->Start();
    Control<QPushButton>("btnVorschau")->click();
    QCOMPARE(E->Processes->Started.size(), size_t{1});
    // The list refers to the process without owning it. Holding it here keeps it alive, so that
    // its Terminated can still be read after the editor has let go.
    const auto viewer = E->Processes->Started[0].lock();
    QVERIFY(viewer);
    QCOMPARE(viewer->Program, PathToQString(E->Folders.Viewer));
    QCOMPARE(viewer->Arguments, (QStringList{QStringLiteral("/th"), ThemeQString("Standard")}));
    // The position lies five pixels outside the button's corner. The click reaches the editor
    // without pressing the button, which would ask for another preview.
    QTest::mouseClick(Control<QPushButton>("btnVorschau"), Qt::LeftButton, {}, QPoint(-5, -5));
    QVERIFY(viewer->Terminated);
  }

  void closingTheEditorEndsThePreview() {
    E->Start();
    Form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Form()));
    // Shortcuts are found by the window system's key path; the button shows its click first.
    QTest::keyClick(Form().windowHandle(), Qt::Key_P, Qt::ControlModifier);
    // The start comes a moment after the key, so the check is repeated until the process is there
    // or the time runs out.
    QTRY_COMPARE(E->Processes->Started.size(), size_t{1});
    const auto viewer = E->Processes->Started[0].lock();
    QVERIFY(Form().close());
    QVERIFY(viewer->Terminated);
  }

  void anUnsavedThemeIsSavedBeforeItsPreview() {
    E->Start();
    Edit();
    // The preview shows the file on the disk, not the open document. Declining the save therefore
    // means that no viewer starts at all.
    E->Boxes->Answers = {TAnswer::anNo};
    Form().Preview();
    QVERIFY(E->Processes->Started.empty());
    E->Boxes->Answers = {TAnswer::anYes};
    E->Inputs->Answers = {QStringLiteral("Vorschau")};
    Form().Preview();
    QCOMPARE(E->Processes->Started.size(), size_t{1});
    // The viewer gets the file just saved under its new name, not the standard theme that was
    // loaded before.
    QCOMPARE(E->Processes->Started[0].lock()->Arguments.at(1), ThemeQString("Vorschau"));
  }

  void aNewThemeWithoutFileAsksToBeSaved() {
    E->Start();
    E->Boxes->Answers = {TAnswer::anYes};
    Form().NewTheme();
    // A new theme has no unsaved edits, but no file for the viewer either. That case has a
    // question of its own, and No leaves the viewer unstarted.
    E->Boxes->Answers = {TAnswer::anNo};
    Form().Preview();
    QCOMPARE(E->Boxes->Shown.back().Text,
             QStringLiteral("Sie müssen die Theme Datei zunächst speichern\nMöchten Sie das Thema speichern?"));
    QVERIFY(E->Processes->Started.empty());
  }

  void aMissingViewerOnlyBeeps() {
    std::filesystem::remove(E->Folders.Viewer);
    E->Start();
    Form().Preview();
    QVERIFY(E->Processes->Started.empty());
    QCOMPARE(E->Sounds->Heard, QStringList{QStringLiteral("beep")});
  }
};

}  // namespace pakton

int main(int argc, char** argv) {
  // The platform is settled when QApplication is created, so the variable has to be set before it.
  // A value given from outside is kept, which lets the tests run on a real screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  pakton::EditorWindowTest test;
  // The result is the number of failed tests, so the program ends with 0 when all of them pass.
  return QTest::qExec(&test, argc, argv);
}

#include "EditorWindowTest.moc"
