// The wizard on a private X server: the empty wizard, the steps and each settings tab rendered to PNG
// files in the build folder (for people to look at), and every control of each view inside
// the window at its first size, so nothing is cut off.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>

#include "CreatorSandbox.h"
#include "TestSupport.h"
#include "QtScreenTest.h"
#include "XvfbServer.h"
#include "creator/FastRichEdit.h"
#include "creator/FilesPage.h"
#include "creator/PasswordPage.h"
#include "creator/UVMSelfdecryptor.h"
#include "doubles/MemoryClipboard.h"
#include "doubles/RecordingColorDialogs.h"
#include "doubles/RecordingFileDialogs.h"
#include "doubles/RecordingInputBoxes.h"
#include "doubles/RecordingMessageBoxes.h"
#include "doubles/RecordingSounds.h"
#include "gui/QtConvert.h"

namespace pakton {
namespace {

// One row of the picture table: how the wizard is started, which step or tab it is brought to, and
// what is filled in before the picture is taken. The last three flags default to false, so a row
// names them only up to the last one it needs. File also becomes the test's name.
struct TView {
  const char* File;
  bool Admin;
  bool Protected;
  int Page;  // 0 the first step, kSettingsPage the settings at Tab
  int Tab;   // on the settings and on the theme page
  bool WithFiles = false;  // a list of files of several kinds, one marked to execute
  bool WithPasswords = false;  // a typed password rated beside a generated list
  bool WithMail = false;       // the mail to send, its panel open
};

// Files of several kinds for the list, the last one to execute.
QStringList WriteFiles(const test::TTempDir& root) {
  // The order counts: the test marks files.back() for execution, so install.sh has to stay last.
  QStringList files;
  for (const auto& [name, size] : {std::pair{"Angebot 2024.pdf", 48213}, {"Bilder/Urlaub.jpg", 2316544},
                                   {"Bilder/Skizze.png", 90112}, {"Notizen.txt", 812}, {"Archiv.zip", 5242880},
                                   {"Tabelle.ods", 17408}, {"install.sh", 2048}}) {
    const std::filesystem::path file = root.Write(std::string("Projekt/") + name, "");
    // The file is written empty and then stretched to its size, so the list shows believable sizes
    // without megabytes of content being written; the added part reads as zero bytes.
    std::filesystem::resize_file(file, size);
    files << PathToQString(file);
  }
  return files;
}

// Marks a listed file to execute, as the list's context menu does.
void MarkForExecution(QWidget& window, const QString& file) {
  auto* list = window.findChild<QListWidget*>(QStringLiteral("lvFiles"));
  // The item's whole text has to equal the file, so the argument must be the path exactly as
  // WriteFiles returned it; a different spelling finds nothing and marks nothing.
  for (QListWidgetItem* item : list->findItems(file, Qt::MatchExactly)) {
    list->setCurrentItem(item);
    item->setSelected(true);
  }
  // trigger() carries no file name, which is why the item is made current and selected first.
  window.findChild<QAction*>(QStringLiteral("miDateiAusfuehren"))->trigger();
}

// File names must stay different even without their hyphens, because the test names are made from
// them that way and each picture is saved under its own name.
const TView kViews[] = {
    {"paktonpack-empty.png", false, false, wsFileSelect, 0},
    {"paktonpack-settings-administrator.png", true, false, kSettingsPage, stAdministrator},
    {"paktonpack-settings-administrator-protected.png", true, true, kSettingsPage, stAdministrator},
    {"paktonpack-settings-administrator-user.png", false, false, kSettingsPage, stAdministrator},
    {"paktonpack-settings-general.png", false, false, kSettingsPage, stGeneral},
    {"paktonpack-settings-compression.png", false, false, kSettingsPage, stCompression},
    {"paktonpack-settings-generator.png", false, false, kSettingsPage, stGenerator},
    {"paktonpack-files.png", false, false, wsFileSelect, 0, true},
    {"paktonpack-theme.png", false, false, wsTheme, 0, true},
    {"paktonpack-theme-voicenote.png", false, false, wsTheme, 1, true},
    {"paktonpack-theme-question.png", false, false, wsTheme, 2, true},
    {"paktonpack-name.png", false, false, wsTarget, 0, true},
    {"paktonpack-name-mail.png", false, false, wsTarget, 0, true, false, true},
    {"paktonpack-message.png", false, false, wsEncryptedMessage, 0, true},
    {"paktonpack-password.png", false, false, wsPasswort, 0, true, true},
};

class CreatorScreenTest : public ::testing::TestWithParam<TView> {};

// Brings a fresh wizard to the row's view by the clicks a user would make, measures the visible
// controls and saves the picture. The measurements use EXPECT, so a control that lies outside
// still leaves a picture to look at.
TEST_P(CreatorScreenTest, RenderedWithEveryControlInsideTheWindow) {
  const TView& view = GetParam();
  // Made before the windows and therefore destroyed after them, so the changed environment holds
  // for as long as a window lives. The real program folder is passed, so the views show the
  // shipped themes.
  test::TCreatorSandbox sandbox(test::ProgramDir());
  test::TRecordingMessageBoxes boxes;
  test::TRecordingFileDialogs dialogs;
  test::TMemoryClipboard clipboard;
  TCreatorServices services{boxes, dialogs, clipboard, THelpOpener({}, [](const QUrl&) { return true; }),
                            [](QWidget*, const QString&) { return QString(); }};
  // Protection is switched on as in real use: an administrator's window presses the button, and
  // the window under test finds the stored result when it starts. The block ends the first window
  // before the second is made.
  if (view.Protected) {
    TfmMain first(services, sandbox.Environment(true));
    first.Start({}, {});
    first.ShowSettings(stAdministrator);
    first.findChild<QAbstractButton*>(QStringLiteral("btnAdminAktivieren"))->click();
    ASSERT_TRUE(first.Session().IsProtected());
  }
  TfmMain window(services, sandbox.Environment(view.Admin));
  const QStringList files = view.WithFiles ? WriteFiles(sandbox.Root) : QStringList();
  window.Start(files, PathToQString(sandbox.Home));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  if (view.Page == kSettingsPage) window.ShowSettings(view.Tab);
  if (view.WithFiles) MarkForExecution(window, files.back());
  // One click for each step between the first page and the wanted one, none when the first page is
  // wanted. The second condition keeps the settings views out, whatever number kSettingsPage has.
  for (int page = wsFileSelect; page < view.Page && view.Page != kSettingsPage; ++page)
    window.findChild<QAbstractButton*>(QStringLiteral("btnWeiter"))->click();
  // Stops here if a step refused to go on, since the following lines look for controls of the
  // wanted page.
  ASSERT_EQ(window.CurrentPage(), view.Page);
  if (view.Page == wsTheme) window.findChild<QTabWidget*>(QStringLiteral("pcTools"))->setCurrentIndex(view.Tab);
  test::TRecordingInputBoxes inputs;
  test::TRecordingSounds sounds;
  if (view.WithPasswords) {
    // The recording tools and both answers must be in place before the click, because click() runs
    // the whole generation, questions included, before it returns.
    window.findChild<TPasswordPage*>()->UseTools(inputs, sounds);
    inputs.Answers = {QStringLiteral("10")};
    dialogs.Answers.push_back(std::nullopt);  // the offer to save the generated list
    window.findChild<QAbstractButton*>(QStringLiteral("btnGenerateList"))->click();
    // Sent as single key presses, so the field reacts as it does to typing and the rating follows.
    QTest::keyClicks(window.findChild<QLineEdit*>(QStringLiteral("edtpwd")), QStringLiteral("Sommer-Regen-42"));
  }
  if (view.WithMail) {
    window.findChild<QAbstractButton*>(QStringLiteral("cbSendMail"))->click();
    window.findChild<QAbstractButton*>(QStringLiteral("btnMailBearbeiten"))->click();
  }
  // Lets pending layout and paint events run, so that the positions measured below are the final
  // ones.
  QCoreApplication::processEvents();
  // Message boxes are recorded, not shown, so a complaint on the way here would otherwise go
  // unnoticed.
  EXPECT_TRUE(boxes.Shown.empty());

  const QRect inside = window.rect();
  for (QWidget* control : window.findChildren<QWidget*>()) {
    if (!control->isVisible() || control->objectName().isEmpty()) continue;
    // A widget's own position is relative to its parent, so it is carried up to the window: a
    // button at (10, 20) in a panel at (100, 50) is checked at (110, 70).
    const QRect where(control->mapTo(&window, QPoint(0, 0)), control->size());
    EXPECT_TRUE(inside.contains(where)) << control->objectName().toStdString() << " lies outside";
    // A label that wraps may be narrower than its preferred width and still show all its text, so
    // only single-line labels are measured.
    if (auto* label = qobject_cast<QLabel*>(control); label && !label->wordWrap()) {
      EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString() << " is cut";
    }
  }
  const QImage picture = window.grab().toImage();
  test::SaveInBuildFolder(picture, view.File);
}

// The rich-text editor as the info text opens it, with formatted text and a link.
TEST(CreatorScreen, RichTextEditorRendered) {
  test::TRecordingMessageBoxes boxes;
  test::TRecordingFileDialogs dialogs;
  test::TRecordingColorDialogs colors;
  TfastRichEdit editor(boxes, dialogs, colors);
  editor.SetIsModal(true);
  // Covers several kinds of RTF text at once: hexadecimal characters (fc is ü, e4 is ä), Unicode
  // numbers with "?" as the substitute (8364 is the euro sign, the next five spell a Greek word),
  // the first colour of the table, a bullet with a hanging indent, and lowered and raised digits.
  editor.SetRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}{\\colortbl;\\red128\\green0\\blue0;}\\f0\\fs24 "
                "{\\b Angebot} f\\'fcr {\\cf1 M\\'e4rz}: 20 \\u8364? \\u937?\\u956?\\u941?\\u947?\\u945?\\par "
                "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\fi-360\\li720 Erster Punkt\\par "
                "\\pard H\\sub 2\\nosupersub O und x\\super 2\\nosupersub  - www.example.org\\par}");
  editor.resize(760, 480);
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  QCoreApplication::processEvents();
  const QImage picture = editor.grab().toImage();
  test::SaveInBuildFolder(picture, "paktonpack-editor.png");
  EXPECT_TRUE(boxes.Shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Views, CreatorScreenTest, ::testing::ValuesIn(kViews),
                         [](const auto& view) {
                           // Test names may hold no hyphens or dots, so "paktonpack-name-mail.png"
                           // becomes "paktonpacknamemail".
                           std::string name = std::filesystem::path(view.param.File).stem().string();
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
}  // namespace pakton

int main(int argc, char** argv) {
  return pakton::test::RunScreenTests(argc, argv, [] {
    QApplication::setApplicationVersion(QStringLiteral("4.0.0"));
    pakton::UseFallbackIconTheme();  // as the program does
  });
}
