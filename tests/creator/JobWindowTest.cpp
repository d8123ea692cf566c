// Jobs and settings files through the wizard's window offscreen: "Jobdatei speichern" on the last page, then
// "Lade Job" and its drop-down in a second window, which puts the job on its pages and goes
// as far as the jump setting and the page rules allow.

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "CreatorSandbox.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "creator/SettingsTransfer.h"
#include "creator/UVMSelfdecryptor.h"
#include "doubles/MemoryClipboard.h"
#include "doubles/RecordingFileDialogs.h"
#include "doubles/RecordingInputBoxes.h"
#include "doubles/RecordingMessageBoxes.h"
#include "platform/Files.h"

namespace pakton {

namespace fs = std::filesystem;

// A wizard window whose message boxes, file dialogs, clipboard and input boxes are doubles. A test
// puts its answers in before the click that needs them and then reads what was shown.
struct TJobWindow {
  explicit TJobWindow(test::TCreatorSandbox& sandbox, const QStringList& arguments = {}, bool isAdmin = false)
      : Window(Services, sandbox.Environment(isAdmin)) {
    // The input boxes are not part of the services, so they are handed over separately, and before
    // Start, which can already load a job from the arguments.
    Window.UseInputBoxes(Inputs);
    Window.Start(arguments, PathToQString(sandbox.Home));
    Window.show();
  }
  template <class T>
  T* Find(const char* name) const {
    // A missing control ends the program through qFatal, so callers may use the result without
    // checking it.
    T* found = Window.findChild<T*>(QString::fromLatin1(name));
    if (!found) qFatal("no control %s", name);
    return found;
  }
  QStringList Listed() const {
    QStringList paths;
    auto* list = Find<QListWidget>("lvFiles");
    for (int row = 0; row < list->count(); ++row) paths << list->item(row)->text();
    return paths;
  }
  QStringList Passwords() const {
    QStringList entries;
    auto* list = Find<QListWidget>("lbPasswords");
    for (int row = 0; row < list->count(); ++row) entries << list->item(row)->text();
    return entries;
  }
  // Through the steps to the last page.
  void ToTheEnd() {
    // At most six clicks, so a page that refuses to be left cannot keep the loop going. The loop
    // does not report this; callers compare CurrentPage afterwards.
    for (int step = 0; step < 6 && Window.CurrentPage() != wsFinish; ++step) {
      if (Window.CurrentPage() == wsPasswort) {
        // The password goes into both fields, as the page compares them. Its blank and comma are
        // there to test the way through the job file.
        QTest::keyClicks(Find<QLineEdit>("edtpwd"), QStringLiteral("mein Pass,wort"));
        QTest::keyClicks(Find<QLineEdit>("edtpwdverify"), QStringLiteral("mein Pass,wort"));
      }
      QTest::mouseClick(Find<QPushButton>("btnWeiter"), Qt::LeftButton);
    }
  }

  test::TRecordingMessageBoxes Boxes;
  test::TRecordingFileDialogs Dialogs;
  test::TMemoryClipboard Clipboard;
  test::TRecordingInputBoxes Inputs;
  // Built from the doubles above, so it must be declared after them, and Window after it. Window
  // is then also the first to be destroyed, while everything it uses still exists. The help opener
  // only answers true and opens nothing.
  TCreatorServices Services{Boxes, Dialogs, Clipboard, THelpOpener({}, [](const QUrl&) { return true; }),
                            [](QWidget*, const QString&) { return QString(); }};
  TfmMain Window;
};

class JobWindowTest : public QObject {
  Q_OBJECT

private slots:
  // Both windows share one sandbox, so the second finds what the first left in files, but nothing
  // passes between them in memory.
  void aSavedJobIsLoadedOntoThePagesOfAnotherWindow() {
    test::TCreatorSandbox sandbox(test::ProgramDir());
    const fs::path kept = sandbox.Root.Write("quelle/brief.txt", "Hallo");
    const fs::path gone = sandbox.Root.Write("quelle/weg.txt", "weg");
    const fs::path job = sandbox.Root / "monat.jsd";
    {
      TJobWindow first(sandbox);
      // One answer stands for one dialog: the two chosen files are joined by a line break.
      first.Dialogs.Answers = {PathToQString(kept) + QLatin1Char('\n') + PathToQString(gone)};
      QTest::mouseClick(first.Find<QPushButton>("btnHinzufuegen"), Qt::LeftButton);
      first.Find<QRadioButton>("rbZIP")->setChecked(true);
      first.ToTheEnd();
      QCOMPARE(first.Window.CurrentPage(), int(wsFinish));
      // Must be ticked before saving; otherwise the job file carries no password and the second
      // window has none to show.
      first.Find<QCheckBox>("cbIncludePassword")->setChecked(true);
      // Saving asks for the job name in an input box and for the file in a dialog, so both answers
      // have to be ready before the click.
      first.Inputs.Answers = {QStringLiteral("Monat")};
      first.Dialogs.Answers = {PathToQString(job)};
      first.Find<QPushButton>("btnSaveJob")->click();
      QCOMPARE(first.Dialogs.Calls.back().Title, QStringLiteral("Speichern der Jobdatei"));
      QCOMPARE(first.Dialogs.Calls.back().DefaultSuffix, QStringLiteral("jsd"));
      QVERIFY(fs::is_regular_file(job));
      first.Window.close();
    }
    // The job still names this file. Removing it between saving and loading makes it a missing
    // source: it stays off the list and is reported in a message box.
    fs::remove(gone);

    TJobWindow second(sandbox);
    second.Dialogs.Answers = {PathToQString(job)};
    second.Boxes.Answers = {TAnswer::anYes};
    second.Find<QToolButton>("btnLoadJob")->click();
    QCOMPARE(second.Dialogs.Calls.back().Title, QStringLiteral("Jobdatei laden"));
    QCOMPARE(second.Listed(), QStringList{PathToQString(kept)});
    QCOMPARE(second.Find<QLineEdit>("edtpwd")->text(), QStringLiteral("mein Pass,wort"));
    // A single password belongs in the field, even with a comma in it, so the list remains empty.
    QVERIFY(second.Passwords().isEmpty());
    QVERIFY(second.Find<QRadioButton>("rbZIP")->isChecked());
    QVERIFY(second.Window.windowTitle().endsWith(QStringLiteral(" -->>Job: Monat")));
    // The setting's default jumps to the confidential message.
    QCOMPARE(second.Window.CurrentPage(), int(wsEncryptedMessage));
    // The second box has the path of the missing file as its text.
    QCOMPARE(second.Boxes.Shown.size(), size_t{2});
    QCOMPARE(second.Boxes.Shown[1].Text, PathToQString(gone));
    // The drop-down offers the job; "Verlauf leeren" empties it.
    QMenu* history = second.Find<QToolButton>("btnLoadJob")->menu();
    QCOMPARE(history->actions().front()->text(), PathToQString(job));
    second.Window.findChild<QAction*>(QStringLiteral("miClearHistory"))->trigger();
    QCOMPARE(history->actions().size(), 2);  // the separator and "Verlauf leeren"
  }

  // The job is written directly, without a wizard, so it can hold values that the pages would not
  // produce.
  void aJobNamedAtStartFillsThePagesAndStaysOutOfTheHistory() {
    test::TCreatorSandbox sandbox(test::ProgramDir());
    const fs::path source = sandbox.Root.Write("quelle/a.txt", "a");
    const fs::path job = sandbox.Root / "liste.jsd";
    TSDFJobEx saved;
    saved.SetJobname("Liste");
    saved.SetFilesToProcess({source.string()});
    // ToCommaText quotes items where needed, so "zwei drei" and "vier,fünf" come back as one
    // password each.
    saved.SetPassword(ToCommaText({"eins", "zwei drei", "vier,fünf"}));
    saved.SetTargetFile((sandbox.Root / "paket.exe").string());
    saved.Theme()->SetThemeName("../../Fremd");
    saved.SetCloudUpload(3);
    saved.WriteToFile(job);

    // The switch and the path form one argument, separated by a blank.
    TJobWindow window(sandbox, {QStringLiteral("/JOB ") + PathToQString(job)});
    QCOMPARE(window.Listed(), QStringList{PathToQString(source)});
    QCOMPARE(window.Passwords(), (QStringList{QStringLiteral("eins"), QStringLiteral("zwei drei"),
                                              QStringLiteral("vier,fünf")}));
    QVERIFY(window.Find<QLineEdit>("edtpwd")->text().isEmpty());
    QVERIFY(window.Window.windowTitle().endsWith(QStringLiteral(" -->>Job: Liste")));
    // A theme name with folders in it points nowhere.
    QCOMPARE(window.Window.Session().ThemeFile(), std::string());
    // Only the separator and "Verlauf leeren" are in the menu, so the job given at the start was
    // not added.
    QCOMPARE(window.Find<QToolButton>("btnLoadJob")->menu()->actions().size(), 2);
    // The radio button stands for the 3 saved above. Saving again below must turn it back into the
    // same number.
    QVERIFY(window.Find<QRadioButton>("rbCloudOneDrive")->isChecked());
    // Saved again, the job keeps its cloud choice.
    const fs::path again = sandbox.Root / "wieder.jsd";
    window.Inputs.Answers = {QStringLiteral("Wieder")};
    window.Dialogs.Answers = {PathToQString(again)};
    window.Find<QPushButton>("btnSaveJob")->click();
    TSDFJobEx reread;
    reread.ReadFromFile(again);
    QCOMPARE(reread.CloudUpload(), 3);

    // A damaged job changes nothing.
    const fs::path damaged = sandbox.Root.Write("kaputt.jsd", std::string("\x05\x01\0\0", 4));
    window.Dialogs.Answers = {PathToQString(damaged)};
    window.Find<QToolButton>("btnLoadJob")->click();
    // The only box of the whole test, so neither the start with a job nor the saving showed one.
    QCOMPARE(window.Boxes.Shown.size(), size_t{1});
    QCOMPARE(window.Listed(), QStringList{PathToQString(source)});
    QCOMPARE(window.Passwords().size(), 3);
  }

  // The window is started as administrator. Exporting settings also switches the protection on,
  // which is why it asks first.
  void theExportAsksBeforeProtectionComesOnAndTheImportReadsItBack() {
    test::TCreatorSandbox sandbox(test::ProgramDir());
    const fs::path file = sandbox.Root / "Unbenannt.pks";
    TJobWindow window(sandbox, {}, true);
    window.Window.ShowSettings(stAdministrator);
    auto* exporting = window.Find<QPushButton>("btnExport");
    QVERIFY(exporting->isEnabled());
    // After a No there must be neither a file nor protection. No dialog answer is set, as none
    // should be needed.
    window.Boxes.Answers = {TAnswer::anNo};
    exporting->click();
    QVERIFY(!fs::exists(file));
    QVERIFY(!window.Window.Session().IsProtected());

    window.Boxes.Answers = {TAnswer::anYes};
    window.Dialogs.Answers = {PathToQString(file)};
    exporting->click();
    QCOMPARE(window.Dialogs.Calls.back().Title, QStringLiteral("Export Einstellungen"));
    // The dialog starts with a proposed file name; the test then answers with a path of its own.
    QVERIFY(window.Dialogs.Calls.back().Start.endsWith(QStringLiteral("/Unbenannt.pks")));
    QCOMPARE(window.Boxes.Shown.back().Text, QString::fromUtf8(kExportDoneMessage));
    QVERIFY(fs::is_regular_file(file));
    // Protection is in force right after the export, without a restart, and the button to switch
    // it off becomes available.
    QVERIFY(window.Window.Session().IsProtected());
    QVERIFY(window.Find<QPushButton>("btnAdminDeaktivieren")->isEnabled());

    // The import reads the file just exported, while the protection is on.
    window.Dialogs.Answers = {PathToQString(file)};
    window.Find<QPushButton>("btnImport")->click();
    QCOMPARE(window.Dialogs.Calls.back().Title, QStringLiteral("Import Einstellungen"));
    QCOMPARE(window.Boxes.Shown.back().Text, QString::fromUtf8(kImportDoneMessage));
  }
};

}  // namespace pakton

PAKTON_QTEST_MAIN(pakton::JobWindowTest)
#include "JobWindowTest.moc"
