// The wizard's steps offscreen: the file list with dialog and drop (folders resolved while
// the window keeps running), the file to execute and the installer box, the name page,
// the keys, and closing during a drop.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTimer>

#include <sys/stat.h>

#include "CreatorSandbox.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "creator/DropResolver.h"
#include "documents/USDFJobEx.h"
#include "creator/FormatSize.h"
#include "creator/OwnCharacterSet.h"
#include "creator/PasswordPage.h"
#include "creator/PasswordRatingView.h"
#include "creator/UVMSelfdecryptor.h"
#include "doubles/MemoryClipboard.h"
#include "doubles/RecordingFileDialogs.h"
#include "doubles/RecordingInputBoxes.h"
#include "doubles/RecordingMessageBoxes.h"
#include "doubles/RecordingSounds.h"
#include "platform/TextFile.h"

namespace pakton {

namespace fs = std::filesystem;

// A running wizard in its own sandbox, with doubles for message boxes, file dialogs and clipboard.
// Tests queue answers in the doubles, press controls found by their object names, and read the
// outcome from the controls or from what the doubles recorded.
struct TSteps {
  // prepare writes what the arguments name before the wizard starts.
  explicit TSteps(const std::function<QStringList(const test::TTempDir&)>& prepare = {}, bool admin = false)
      : Window(Services, Sandbox.Environment(admin)) {
    Window.Start(prepare ? prepare(Sandbox.Root) : QStringList(), PathToQString(Sandbox.Home));
    // Qt reports a child as visible only while its window is shown, so the isVisible checks in the
    // tests depend on this call.
    Window.show();
  }

  // Looks through all descendants by object name, and T may be a base class of the control. A
  // renamed control ends the run with its name instead of a null pointer being used later.
  template <class T>
  T* Find(const char* name) const {
    T* found = Window.findChild<T*>(QString::fromLatin1(name));
    if (!found) qFatal("no control %s", name);
    return found;
  }
  QListWidget* Files() const { return Find<QListWidget>("lvFiles"); }
  QStringList Listed() const {
    QStringList paths;
    for (int row = 0; row < Files()->count(); ++row) paths << Files()->item(row)->text();
    return paths;
  }
  // An entry takes two rows and the newest stands on top, its time above its text. With four rows,
  // the loop reads rows 3 and 1 and passes over the times in 2 and 0.
  QStringList LogLines() const {
    QStringList lines;
    auto* log = Find<QListWidget>("lbAktionen");
    for (int row = log->count() - 1; row >= 0; row -= 2) lines << log->item(row)->text();  // oldest first, no times
    return lines;
  }
  // Plays a drag from a file manager: the enter event has to be accepted before the drop is sent.
  // Both go to the viewport, since that is where an item view receives drag and drop.
  void Drop(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    QWidget* target = Files()->viewport();
    const QPointF at(10, 10);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    // Copy and link are both offered, and the list has to choose link.
    QCOMPARE(enter.dropAction(), Qt::LinkAction);
    QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    // sendEvent returns after the handler has run, and the events do not own the data. A scan that
    // goes on in the background must have taken its paths by now.
    delete data;
  }
  // The answer is queued before the click because the dialog is asked during it. Several files
  // travel as one answer, separated by line feeds.
  void AddByDialog(const QStringList& files) {
    Dialogs.Answers.push_back(files.join(QLatin1Char('\n')));
    QTest::mouseClick(Find<QPushButton>("btnHinzufuegen"), Qt::LeftButton);
  }
  // Expects exactly one row with this path, so a file listed twice fails here too. The old
  // selection is cleared first, leaving this row as the only one an action can apply to.
  void Select(const QString& path) {
    Files()->clearSelection();
    const auto items = Files()->findItems(path, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    Files()->setCurrentItem(items.front());
    items.front()->setSelected(true);
  }
  // Triggers the menu's action directly, without opening the menu. It works on the selected row,
  // and a disabled action would do nothing.
  void MarkForExecution(const QString& path) {
    Select(path);
    Window.findChild<QAction*>(QStringLiteral("miDateiAusfuehren"))->trigger();
  }
  QString Counter() const { return Find<QLabel>("lblCounter")->text(); }

  // The order of these members matters: Services is built from the doubles, and Window from
  // Services and Sandbox. Destruction runs backwards, so the window is gone before anything it was
  // given.
  test::TCreatorSandbox Sandbox{test::ProgramDir()};
  test::TRecordingMessageBoxes Boxes;
  test::TRecordingFileDialogs Dialogs;
  test::TMemoryClipboard Clipboard;
  // The opener for links just reports success, so no test starts a browser.
  TCreatorServices Services{Boxes, Dialogs, Clipboard, THelpOpener({}, [](const QUrl&) { return true; }),
                            [](QWidget*, const QString&) { return QString(); }};
  TfmMain Window;
};

// On the password page with one file packed, the page asking and sounding through doubles.
struct TPasswordSteps : TSteps {
  // before: settings changed on the first page, its file listed.
  explicit TPasswordSteps(const std::function<void(TPasswordSteps&)>& before = {}) {
    // The base class has already started the window when Inputs and Sounds come into being, so
    // they are handed to the page here, before the first click can make it ask or sound.
    Window.findChild<TPasswordPage*>()->UseTools(Inputs, Sounds);
    AddByDialog({PathToQString(Sandbox.Root.Write("brief.txt", "Hallo"))});
    if (before) before(*this);
    // Four clicks lead from the file list over theme, name and message to the password page. The
    // limit of five ends the loop if a page refuses to be left, and the test then fails on its own
    // checks.
    for (int step = 0; step < 5 && Window.CurrentPage() != wsPasswort; ++step)
      QTest::mouseClick(Find<QPushButton>("btnWeiter"), Qt::LeftButton);
  }
  // Sends single key presses, so the page rates the password after each character as it would for
  // a user. The text is added to what the field already holds, which is why tests clear it first.
  void Type(const char* field, const QString& text) { QTest::keyClicks(Find<QLineEdit>(field), text); }
  QString Text(const char* label) const { return Find<QLabel>(label)->text(); }
  QStringList Entries() const {
    QStringList entries;
    auto* list = Find<QListWidget>("lbPasswords");
    for (int row = 0; row < list->count(); ++row) entries << list->item(row)->text();
    return entries;
  }
  // click() needs no mouse position, so it also reaches buttons on a page or tab that is not
  // showing. A disabled button ignores it.
  void Click(const char* button) { Find<QPushButton>(button)->click(); }

  test::TRecordingInputBoxes Inputs;
  test::TRecordingSounds Sounds;
};

// Every test builds its own window and sandbox, so tests can run singly and in any order. The
// waits of 60 seconds are upper limits for slow machines and end as soon as the signal arrives.
class CreatorStepsTest : public QObject {
  Q_OBJECT

private slots:
  // Drops a mixture of folder, files, repeated paths and pipes, and follows it from the running
  // scan to the finished list. The 20 subfolders with 100 files each keep the scan busy long
  // enough to look at the window meanwhile.
  void aDroppedFolderIsResolvedWhileTheWindowRuns() {
    TSteps steps({}, true);  // an administrator, who may import settings
    const fs::path folder = steps.Sandbox.Root / "Ablage";
    QStringList expected;
    for (int sub = 0; sub < 20; ++sub)
      for (int file = 0; file < 100; ++file) {
        const auto name = "teil" + std::to_string(sub) + "/datei" + std::to_string(file) + ".txt";
        expected << PathToQString(steps.Sandbox.Root.Write("Ablage/" + name, "0123456789"));
      }
    // A named pipe is neither a file nor a folder and must not be listed, whether it is found
    // inside a folder or dropped by itself.
    QCOMPARE(mkfifo((folder / "rohr").c_str(), 0600), 0);
    QCOMPARE(mkfifo((steps.Sandbox.Root / "lose-rohr").c_str(), 0600), 0);
    // These two names differ only in letter case. Both have to stay in the list, so paths may not
    // be compared without regard to case when duplicates are dropped.
    const QString loose = PathToQString(steps.Sandbox.Root.Write("README", "12345"));
    const QString looseOtherCase = PathToQString(steps.Sandbox.Root.Write("Readme", "123"));
    expected << loose << looseOtherCase;

    auto* resolver = steps.Window.findChild<TDropResolver*>();
    // The spies are connected before the drop, since signals sent earlier would not be counted.
    QSignalSpy found(resolver, &TDropResolver::FileFound);
    QSignalSpy finished(resolver, &TDropResolver::Finished);
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // With an interval of 0 the timer fires whenever the event loop gets round to it, so the ticks
    // show whether the window could still handle events.
    ticker.start(0);
    // Apart from the two new files, the drop holds the folder a second time, the loose pipe, and a
    // file that lies in the folder and so arrives twice.
    steps.Drop({PathToQString(folder), loose, PathToQString(folder), PathToQString(steps.Sandbox.Root / "lose-rohr"),
                expected.front(), looseOtherCase});
    // The drop handler has returned while the folder is still being walked.
    QVERIFY(resolver->Running());
    // The button for quitting cancels while a scan runs, and going on is locked because the list
    // is not complete yet.
    QCOMPARE(steps.Find<QPushButton>("btnBeenden")->text(), QStringLiteral("Abbruch"));
    QVERIFY(!steps.Find<QPushButton>("btnWeiter")->isEnabled());
    // An import waits for the drop: no file dialog opens (an unexpected one would throw).
    QVERIFY(steps.Find<QPushButton>("btnImport")->isEnabled());
    steps.Find<QPushButton>("btnImport")->click();
    QVERIFY(steps.Dialogs.Calls.empty());
    QVERIFY(finished.wait(60000));
    QVERIFY2(ticks > 0, "the event loop ran during the scan");

    // The loose pipe and the repeated file are reported as well, and it is the list that refuses
    // them: 2004 signals become 2002 rows. The pipe inside the folder is not reported at all.
    QCOMPARE(found.size(), 2000 + 4);  // the folder walked once, then the four loose paths
    std::ranges::sort(expected, [](const QString& a, const QString& b) {
      return QString::compare(a, b, Qt::CaseInsensitive) < 0 || (QString::compare(a, b, Qt::CaseInsensitive) == 0 && a < b);
    });
    QStringList listed = steps.Listed();
    // The count is checked along with the sets because a set would hide a path listed twice.
    QCOMPARE(listed.size(), 2002);
    QCOMPARE(QSet<QString>(listed.begin(), listed.end()), QSet<QString>(expected.begin(), expected.end()));
    // The folder holds 2000 files of 10 bytes, and the two loose ones add 5 + 3, which makes 20008
    // bytes.
    QCOMPARE(steps.Counter(),
             QStringLiteral("Aktuelle Liste enthält 2002 Dateien ") + ToQString(FormatSize(20000 + 8, true)));
    QCOMPARE(steps.Find<QPushButton>("btnBeenden")->text(), QStringLiteral("Beenden"));
    QVERIFY(steps.Find<QPushButton>("btnWeiter")->isEnabled());
    const QString quoted = QLatin1Char('"') + PathToQString(folder) + QLatin1Char('"');
    // The folder was dropped twice and is logged twice, although its second turn brought no files.
    QCOMPARE(steps.LogLines(), (QStringList{"Löse Verzeichnis " + quoted + " auf", "Verzeichnis " + quoted + " aufgelöst",
                                            "Löse Verzeichnis " + quoted + " auf", "Verzeichnis " + quoted + " aufgelöst"}));

    // Dropped again later: nothing new.
    steps.Drop({PathToQString(folder)});
    QVERIFY(finished.wait(60000));
    QCOMPARE(steps.Files()->count(), 2002);
  }

  void aFolderWhoseNameTheScannerWouldCut() {
    TSteps steps;
    const QString first = PathToQString(steps.Sandbox.Root.Write("Mit;Semikolon /a.txt", "a"));
    const QString second = PathToQString(steps.Sandbox.Root.Write("Mit;Semikolon /unter/b.txt", "b"));
    // This file lies where the path would lead if it were cut at the semicolon. If it showed up in
    // the list, the wrong folder would have been walked.
    steps.Sandbox.Root.Write("Mit/falsch.txt", "nicht gemeint");
    QSignalSpy finished(steps.Window.findChild<TDropResolver*>(), &TDropResolver::Finished);
    steps.Drop({PathToQString(steps.Sandbox.Root / "Mit;Semikolon ")});
    // So small a folder may be finished before Drop returns. wait() notices only signals that come
    // after it is called, so the ones already counted are looked at first.
    QVERIFY(finished.size() == 1 || finished.wait(60000));
    QCOMPARE(steps.Listed(), (QStringList{first, second}));
  }

  // The same scan is stopped in two ways: by the button, which must leave the window open, and by
  // closing the window, which must wait until the scan has ended.
  void cancelAndCloseDuringADrop() {
    TSteps steps;
    // Enough files that the scan is still running when the click or the close arrives.
    for (int file = 0; file < 3000; ++file) steps.Sandbox.Root.Write("Viel/d" + std::to_string(file), "x");
    const QString second = PathToQString(steps.Sandbox.Root.Write("danach.txt", "x"));
    auto* resolver = steps.Window.findChild<TDropResolver*>();
    QSignalSpy finished(resolver, &TDropResolver::Finished);
    steps.Drop({PathToQString(steps.Sandbox.Root / "Viel"), second});
    QTest::mouseClick(steps.Find<QPushButton>("btnBeenden"), Qt::LeftButton);
    // A cancelled scan sends Finished too, so whoever waits for the end needs no separate signal.
    QVERIFY(finished.wait(60000));
    QVERIFY(steps.Window.isVisible());
    QVERIFY2(!steps.Listed().contains(second), "the paths after the cancelled folder are skipped");
    QCOMPARE(steps.Find<QPushButton>("btnBeenden")->text(), QStringLiteral("Beenden"));

    steps.Drop({PathToQString(steps.Sandbox.Root / "Viel")});
    steps.Window.close();
    QVERIFY2(steps.Window.isVisible(), "the scan stops first");
    // close() was put off, so the window disappears later from within the event loop, which this
    // macro keeps running while it checks again and again.
    QTRY_VERIFY_WITH_TIMEOUT(!steps.Window.isVisible(), 60000);
    QVERIFY(!resolver->Running());
  }

  // Follows the mark for the file to execute and the installer box that depends on it, along with
  // the ways to remove files. The counter is checked after each removal.
  void theFileToExecuteAndTheInstallerBox() {
    TSteps steps;
    const QString setup = PathToQString(steps.Sandbox.Root.Write("setup.sh", "#!/bin/sh\n"));
    const QString msi = PathToQString(steps.Sandbox.Root.Write("setup.msi", "msi"));
    const QString text = PathToQString(steps.Sandbox.Root.Write("liesmich.txt", "text"));
    steps.AddByDialog({setup, msi, text});
    // The three files hold 10, 3 and 4 bytes. Later checks follow from this: 14 without the .msi,
    // then 10 when only setup.sh is left.
    QCOMPARE(steps.Counter(), QStringLiteral("Aktuelle Liste enthält 3 Dateien 17.00 B"));
    QCOMPARE(steps.Dialogs.Calls.back().Title, QStringLiteral("Datei(en) auswählen"));
    QCOMPARE(steps.Dialogs.Calls.back().Start, PathToQString(steps.Window.Session().Folders().PersonalFolder));
    auto* execute = steps.Find<QLabel>("lblExecute");
    auto* installer = steps.Find<QCheckBox>("cbIsInstaller");
    QVERIFY(!execute->isVisible() && !installer->isVisible());

    steps.MarkForExecution(setup);
    QCOMPARE(execute->text(), setup);
    QVERIFY(execute->isVisible() && steps.Find<QLabel>("lblExecuteCaption")->isVisible());
    installer->click();
    QVERIFY(installer->isChecked());
    // Marking another file brings the installer box up for decision again: the tick set for the
    // script must not pass on to a file that cannot start.
    steps.MarkForExecution(msi);
    QCOMPARE(execute->text(), msi);
    QVERIFY2(!installer->isChecked(), "an .msi cannot start");
    installer->click();
    QVERIFY(!installer->isChecked());
    // One message in all: ticking the box for the script and marking the .msi were silent, and
    // only the refused click speaks.
    QCOMPARE(steps.Boxes.Shown.size(), size_t{1});
    QVERIFY(steps.Boxes.Shown.back().Text.startsWith(QStringLiteral("Sie müssen eine ausführbare Datei")));

    // Removing the marked file clears the mark; a click on the label does as well.
    steps.Select(msi);
    QTest::keyClick(steps.Files(), Qt::Key_Delete);
    QVERIFY(execute->text().isEmpty() && !execute->isVisible() && !installer->isVisible());
    // liesmich.txt was added last but stands first, so the rows do not follow the order of adding.
    QCOMPARE(steps.Listed(), (QStringList{text, setup}));
    QCOMPARE(steps.Counter(), QStringLiteral("Aktuelle Liste enthält 2 Dateien 14.00 B"));
    // Even a text file can be marked for execution. It is the installer box alone that insists on
    // one that can start.
    steps.MarkForExecution(text);
    QTest::mouseClick(execute, Qt::LeftButton);
    QVERIFY(!execute->isVisible());
    steps.Select(text);
    QTest::mouseClick(steps.Find<QPushButton>("btnEntfernen"), Qt::LeftButton);
    QCOMPARE(steps.Counter(), QStringLiteral("Aktuelle Liste enthält 1 Datei 10.00 B"));

    // A double click removes the selection, or without one asks for files.
    steps.Select(setup);
    QTest::mouseDClick(steps.Files()->viewport(), Qt::LeftButton);
    QCOMPARE(steps.Files()->count(), 0);
    QCOMPARE(steps.Counter(), QStringLiteral("Aktuelle Liste enthält 0 Dateien 0.00 B"));
    // An empty answer stands for a dialog left without a choice. It has to be queued, because a
    // dialog nobody expected throws.
    steps.Dialogs.Answers.push_back(std::nullopt);
    QTest::mouseDClick(steps.Files()->viewport(), Qt::LeftButton);
    QCOMPARE(steps.Dialogs.Calls.back().Title, QStringLiteral("Datei(en) auswählen"));
  }

  void aLoadedJobOffersTheFurthestStep() {
    // Declared before the window, because the callback fills it while the window is being
    // constructed.
    QString source;
    TSteps steps([&](const test::TTempDir& root) {
      source = PathToQString(root.Write("quelle.txt", "q"));
      TSDFJobEx job;
      job.Theme()->SetThemeName("Ozean");
      // The job names a theme and a file but no package. The first thing still open is the name,
      // so that is the page the jump button offers.
      job.SetFilesToProcess({ToUtf8(source)});
      job.WriteToFile(root / "monat.jsd");
      // Switch and path form one single argument, separated by a blank.
      return QStringList{QStringLiteral("/JOB ") + PathToQString(root / "monat.jsd")};
    });
    QCOMPARE(steps.Listed(), QStringList{source});
    auto* jump = steps.Find<QPushButton>("btnFastJump");
    QVERIFY(jump->isVisible() && jump->isEnabled());
    QCOMPARE(jump->text(), QStringLiteral("Paketname/E-Mail"));
    QCOMPARE(jump->toolTip(), QStringLiteral("Direktsprung"));
    QTest::mouseClick(jump, Qt::LeftButton);
    // The cast gives both sides the same type, which QCOMPARE demands.
    QCOMPARE(steps.Window.CurrentPage(), int(wsTarget));
    QVERIFY(!jump->isVisible());
  }

  // The setting takes effect at the click, without leaving the settings page by its OK button.
  void theGridLinesFollowTheSetting() {
    TSteps steps;
    QVERIFY(steps.Files()->styleSheet().isEmpty());
    steps.Window.ShowSettings(stGeneral);
    steps.Find<QCheckBox>("cbGridLines")->click();
    QVERIFY(steps.Files()->styleSheet().contains(QStringLiteral("border-bottom")));
    steps.Find<QCheckBox>("cbGridLines")->click();
    QVERIFY(steps.Files()->styleSheet().isEmpty());
  }

  void thePinKeepsTheWindowOnTop() {
    TSteps steps;
    auto* pin = steps.Find<QAbstractButton>("btnPIN");
    pin->click();
    QVERIFY(steps.Window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a window whose flags are changed, so the pin has to show it again after each
    // change. Without that, the window would vanish at the click.
    QVERIFY(steps.Window.isVisible());
    pin->click();
    QVERIFY(!steps.Window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(steps.Window.isVisible());
  }

  void theCounterTurnsRedAtTheLimit() {
    TSteps steps;
    const fs::path big = steps.Sandbox.Root.Write("gross.bin", "");
    // Setting the size gives the file its length without any data being written, so the limit can
    // be tested without filling the disk.
    fs::resize_file(big, MaxFilesSize - 1);
    steps.AddByDialog({PathToQString(big)});
    auto* counter = steps.Find<QLabel>("lblCounter");
    QVERIFY(counter->toolTip().isEmpty());
    QVERIFY(steps.Find<QPushButton>("btnWeiter")->isEnabled());
    // One more byte makes the sum exactly MaxFilesSize, and that already counts as too much: the
    // total has to stay below the limit.
    steps.AddByDialog({PathToQString(steps.Sandbox.Root.Write("byte", "1"))});
    QVERIFY(counter->text().endsWith(QStringLiteral(" !!!")));
    QCOMPARE(counter->toolTip(), QStringLiteral("Paketgröße überschreiten das erlaubte Maximum"));
    QVERIFY(counter->styleSheet().contains(QStringLiteral("#d01010")));
    QVERIFY(!steps.Find<QPushButton>("btnWeiter")->isEnabled());
    QTest::mouseClick(steps.Find<QPushButton>("btnWeiter"), Qt::LeftButton);
    QCOMPARE(steps.Window.CurrentPage(), 0);
  }

  // Walks from the file list to the last page and one step back, checking on the way what the
  // pages ask, show and allow and where Enter leads.
  void throughThePagesWithTheirKeys() {
    TSteps steps;
    auto* next = steps.Find<QPushButton>("btnWeiter");
    steps.AddByDialog({PathToQString(steps.Sandbox.Root.Write("brief.txt", "Hallo"))});
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(steps.Window.CurrentPage(), int(wsTheme));  // the standard theme is loaded
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(steps.Window.CurrentPage(), int(wsTarget));

    // An existing name is asked about; "Ja" shows the dialog again.
    const fs::path central = steps.Window.Session().Folders().PersonalFolder;
    // The first answer is alt.txt, yet the question is about alt.exe: the name is compared after
    // it has received the package's extension. The second answer, neu, has none and becomes
    // neu.exe.
    steps.Sandbox.Root.Write(central / "alt.exe", "x");
    steps.Dialogs.Answers = {PathToQString(central / "alt.txt"), PathToQString(central / "neu")};
    steps.Boxes.Answers = {TAnswer::anYes};
    QTest::mouseClick(steps.Find<QPushButton>("btnSelectButtonName"), Qt::LeftButton);
    QCOMPARE(steps.Find<QLabel>("lblTargetName")->text(), PathToQString(central / "neu.exe"));
    QCOMPARE(steps.Dialogs.Calls.back().DefaultSuffix, QStringLiteral("exe"));
    QVERIFY(steps.Find<QLabel>("lblTargetPath")->styleSheet().contains(QStringLiteral("#1a8a1a")));

    auto* pathInfo = steps.Find<QCheckBox>("cbSavePathInfo");
    QVERIFY(!steps.Find<QWidget>("rbRelativ")->isVisible());
    // The choice between relative and absolute paths means something only when path information is
    // saved, so it appears with this box, relative being preselected.
    pathInfo->click();
    QVERIFY(steps.Find<QWidget>("rbRelativ")->isVisible() && steps.Find<QWidget>("rbAbsolut")->isVisible());
    QVERIFY(steps.Find<QAbstractButton>("rbRelativ")->isChecked());

    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(steps.Window.CurrentPage(), int(wsPasswort));
    QVERIFY(!next->isEnabled());
    auto* password = steps.Find<QLineEdit>("edtpwd");
    auto* repeat = steps.Find<QLineEdit>("edtpwdverify");
    steps.Window.activateWindow();
    // hasFocus is true only in the active window, so the key checks below would fail if the window
    // were not active yet.
    QVERIFY(QTest::qWaitForWindowActive(&steps.Window));
    password->setFocus();
    QTest::keyClicks(password, QStringLiteral("Geheim-1234"));
    QTest::keyClick(password, Qt::Key_Return);
    QVERIFY(repeat->hasFocus());
    // The last character is left out on purpose. Enter must then stay on the page, and typing the
    // 4 afterwards completes the same text and lets Enter go on.
    QTest::keyClicks(repeat, QStringLiteral("Geheim-123"));
    QTest::keyClick(repeat, Qt::Key_Return);
    QCOMPARE(steps.Window.CurrentPage(), int(wsPasswort));  // not repeated yet
    QTest::keyClicks(repeat, QStringLiteral("4"));
    QTest::keyClick(repeat, Qt::Key_Return);
    QCOMPARE(steps.Window.CurrentPage(), int(wsFinish));
    QCOMPARE(next->text(), QStringLiteral("Fertigstellen"));
    // On the last page Enter could start the work by accident. It moves the focus to the button,
    // and the unchanged caption shows that nothing was pressed.
    QTest::keyClick(&steps.Window, Qt::Key_Return);
    QVERIFY2(next->hasFocus(), "Enter leads to the button without pressing it");
    QCOMPARE(next->text(), QStringLiteral("Fertigstellen"));
    QTest::mouseClick(steps.Find<QPushButton>("btnZurueck"), Qt::LeftButton);
    QCOMPARE(next->text(), QStringLiteral("Weiter"));
  }

  void theNamePageNamesThePackageWhenLeft() {
    TSteps steps;
    auto* next = steps.Find<QPushButton>("btnWeiter");
    steps.AddByDialog({PathToQString(steps.Sandbox.Root.Write("brief.txt", "Hallo"))});
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(steps.Window.CurrentPage(), int(wsTarget));
    auto* name = steps.Find<QLabel>("lblTargetName");
    QVERIFY(name->text().isEmpty());
    QVERIFY(steps.Find<QLabel>("lblTargetPath")->styleSheet().contains(QStringLiteral("#d01010")));
    // The page may be left without a name because one is generated on the way out, which is the
    // default setting. Merely asking whether the page is complete must not create one.
    QVERIFY(next->isEnabled());
    QVERIFY2(name->text().isEmpty(), "checking the page names nothing");
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(steps.Window.CurrentPage(), int(wsEncryptedMessage));
    const QString generated = name->text();
    const QString central = PathToQString(steps.Window.Session().Folders().PersonalFolder);
    // The default pattern Pakton is followed by an underscore, ten digits and the extension. The
    // folder is escaped because its path may hold characters with a meaning in expressions.
    QVERIFY2(QRegularExpression(QRegularExpression::escape(central) + "/Pakton_[0-9]{10}\\.exe")
                 .match(generated).hasMatch(), qPrintable(generated));
    // "~" never takes the name of an existing file.
    steps.Sandbox.Root.Write(ToPath(generated), "x");
    QTest::mouseClick(steps.Find<QPushButton>("btnZurueck"), Qt::LeftButton);
    QTest::mouseClick(steps.Find<QPushButton>("btnGenerateNewName"), Qt::LeftButton);
    const QString again = name->text();
    QVERIFY(again != generated);
    // Differing from the old name is not enough: the new one must not belong to any existing file
    // either.
    QVERIFY2(!QFileInfo::exists(again), qPrintable(again));
  }
  // An empty entry for the bits means that the row does not check them. In "abc-def" seven
  // characters are typed but six count, so 8 - 6 = 2 are missing.
  void typingRatesThePassword_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("bits");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("missing");
    QTest::newRow("nothing") << QString() << GaugeColourName(TGaugeColour::gcRed)
                             << QStringLiteral("Schlüssellänge 0 [Bit]") << QStringLiteral("(0 Zeichen)")
                             << QStringLiteral("Mindestlänge 8 Zeichen");
    QTest::newRow("eight small letters") << QStringLiteral("hausboot") << GaugeColourName(TGaugeColour::gcRed)
                                         << QStringLiteral("Schlüssellänge 38 [Bit]")
                                         << QStringLiteral("(8 Zeichen)") << QStringLiteral("Längenvorgabe erfüllt!");
    QTest::newRow("dashes do not count") << QStringLiteral("abc-def") << GaugeColourName(TGaugeColour::gcRed)
                                         << QString() << QStringLiteral("(6 Zeichen)")
                                         << QStringLiteral("noch 2 Zeichen");
    QTest::newRow("long and mixed") << QStringLiteral("Kx7#pQ2!vR9$mT4&zW") << GaugeColourName(TGaugeColour::gcGreen)
                                    << QString() << QStringLiteral("(18 Zeichen)")
                                    << QStringLiteral("Längenvorgabe erfüllt!");
  }
  void typingRatesThePassword() {
    QFETCH(QString, typed);
    QFETCH(QString, colour);
    QFETCH(QString, bits);
    QFETCH(QString, length);
    QFETCH(QString, missing);
    TPasswordSteps steps;
    QCOMPARE(steps.Window.CurrentPage(), int(wsPasswort));
    QCOMPARE(steps.Text("stBewertung"), QStringLiteral("Sie haben kein Passwort angegeben!"));
    steps.Type("edtpwd", typed);
    QVERIFY(steps.Find<QProgressBar>("pbpwd")->styleSheet().contains(colour));
    if (!bits.isEmpty()) QCOMPARE(steps.Text("lblSchluessellaenge"), bits);
    QCOMPARE(steps.Text("lblZeichen"), length);
    QCOMPARE(steps.Text("lblMindestLaenge"), missing);
    // The count is taken from the expected text, so "(6 Zeichen)" gives 6 and the button must show
    // 2. Above the minimum of 8 the button stays at 0 instead of going negative.
    const int count = length.mid(1).section(QLatin1Char(' '), 0, 0).toInt();
    QCOMPARE(steps.Find<QPushButton>("btnMissing")->text(), QString::number(std::max(8 - count, 0)));
    QCOMPARE(steps.Sounds.Heard.size(), qsizetype(count >= 8 ? 1 : 0));  // once, at the eighth character
    // However good the password, the page stays locked until it has been repeated.
    QVERIFY(!steps.Find<QPushButton>("btnWeiter")->isEnabled());
    steps.Type("edtpwdverify", typed);
    // Two equal fields are still refused when the password is too short, as in the row with six
    // counted characters.
    QCOMPARE(steps.Find<QPushButton>("btnWeiter")->isEnabled(), count >= 8);
    // the repeat's eighth character, and once when the two match
    QCOMPARE(steps.Sounds.Heard.size(), qsizetype(count >= 8 ? 3 : 0));
  }

  // A list of passwords is enough to leave the page, with both fields empty. The test generates,
  // extends, replaces, deletes and clears such a list, and checks what each change does to the
  // page.
  void aGeneratedListOpensThePackage() {
    TPasswordSteps steps;
    // The first answer is no number and must end the command without a list. The second is used by
    // the next click.
    steps.Inputs.Answers = {QStringLiteral("abc"), QStringLiteral("10")};
    steps.Click("btnGenerateList");
    QVERIFY(steps.Entries().isEmpty());
    // Two refusals are queued: one for the list generated now, the other for the one generated
    // near the end of the test.
    steps.Dialogs.Answers = {std::nullopt, std::nullopt};  // the generated lists are offered for saving
    steps.Click("btnGenerateList");
    QCOMPARE(steps.Dialogs.Calls.back().Title, QStringLiteral("Passwortliste speichern"));
    QCOMPARE(steps.Inputs.Asked.back().Prompt, QStringLiteral("Anzahl <= 100"));
    QCOMPARE(steps.Inputs.Asked.back().Initial, QStringLiteral("10"));
    const QStringList entries = steps.Entries();
    QCOMPARE(entries.size(), 10);
    QCOMPARE(QSet<QString>(entries.begin(), entries.end()).size(), 10);
    // The line gives the current entry, the number of entries and how many are selected.
    QCOMPARE(steps.Text("lblPasswordListInfo"), QStringLiteral("1 von 10 - Auswahl: 1"));
    QCOMPARE(steps.Text("lblKeys"), QStringLiteral("Keys: 10"));
    QVERIFY(steps.Find<QProgressBar>("pbpwd")->styleSheet().contains(GaugeColourName(TGaugeColour::gcLightGreen)));
    QVERIFY(steps.Find<QPushButton>("btnWeiter")->isEnabled());
    QVERIFY(steps.Window.findChild<TPasswordPage*>()->ListModified());  // generated, not saved

    auto* listUsed = steps.Find<QLabel>("lblListeAktiv");
    QVERIFY(!listUsed->isVisible());
    // Generating the list may have sounded already, so only the signals after this point are
    // counted.
    const qsizetype heard = steps.Sounds.Heard.size();
    steps.Type("edtpwd", QStringLiteral("Eigenes-Passwort"));
    QVERIFY(listUsed->isVisible());
    // The page is valid through the list: one signal for that and one at the eighth character,
    // not one at every key.
    QCOMPARE(steps.Sounds.Heard.size() - heard, qsizetype(2));

    // The length button adds the typed password once; too short a password is refused.
    steps.Click("btnMissing");
    // The second click finds the password already in the list, so ten entries grow to eleven, not
    // twelve.
    steps.Click("btnMissing");
    QCOMPARE(steps.Entries().size(), 11);
    QCOMPARE(steps.Entries().back(), QStringLiteral("Eigenes-Passwort"));
    QVERIFY(steps.Window.findChild<TPasswordPage*>()->ListModified());
    steps.Find<QLineEdit>("edtpwd")->clear();
    steps.Type("edtpwd", QStringLiteral("kurz"));
    steps.Click("btnMissing");
    QCOMPARE(steps.Boxes.Shown.back().Text, QStringLiteral("Passwortlänge entspricht nicht den Anforderungen"));

    // Replacing and deleting ask first; "Nein" keeps the entries.
    auto* list = steps.Find<QListWidget>("lbPasswords");
    // The entry added by the length button is still selected, so together with these two rows
    // three are selected.
    list->item(0)->setSelected(true);
    list->item(1)->setSelected(true);
    QCOMPARE(steps.Text("lblPasswordListInfo"), QStringLiteral("11 von 11 - Auswahl: 3"));
    // One answer for replacing and two for deleting: the first attempt is declined, the second
    // goes through.
    steps.Boxes.Answers = {TAnswer::anYes, TAnswer::anNo, TAnswer::anYes};
    steps.Find<QAction>("miPasswoerterErsetzen")->trigger();
    QVERIFY(steps.Entries()[0] != entries[0] && steps.Entries()[1] != entries[1]);
    QCOMPARE(steps.Entries()[2], entries[2]);
    steps.Click("btnDeleteSelection");
    QCOMPARE(steps.Entries().size(), 11);
    steps.Click("btnDeleteSelection");
    // The three replaced entries are still selected and go together, 11 - 3 = 8, which leaves the
    // third of the original entries in front.
    QCOMPARE(steps.Entries().size(), 8);
    QCOMPARE(steps.Entries().front(), entries[2]);

    // Asking for more than the limit is no error: the list ends at 100 entries, and adding by hand
    // is disabled from then on.
    steps.Inputs.Answers = {QStringLiteral("500")};
    steps.Click("btnGenerateList");
    QCOMPARE(steps.Entries().size(), 100);
    QVERIFY(!steps.Find<QAction>("miPasswortHinzufuegen")->isEnabled());

    // "No" keeps the list and that it changed; an empty list leaves the decision to the fields again.
    steps.Boxes.Answers = {TAnswer::anNo};
    steps.Click("btnClearList");
    QCOMPARE(steps.Entries().size(), 100);
    QVERIFY(steps.Window.findChild<TPasswordPage*>()->ListModified());
    steps.Boxes.Answers = {TAnswer::anYes};
    steps.Click("btnClearList");
    QVERIFY(steps.Entries().isEmpty());
    QVERIFY(!listUsed->isVisible());
    // With the list gone the fields decide again, and they hold a short password without its
    // repeat.
    QVERIFY(!steps.Find<QPushButton>("btnWeiter")->isEnabled());
  }

  // Dashes and blanks do not count as usable characters. All three commands that generate have to
  // say so with the same message and leave clipboard, fields and list untouched.
  void anOwnSetOfDashesAndBlanksGeneratesNothing() {
    TPasswordSteps steps;
    steps.Window.ShowSettings(stGenerator);
    steps.Type("edtPersonal", QStringLiteral(" - "));
    steps.Click("btnTestPassword");
    QCOMPARE(steps.Boxes.Shown.size(), size_t(1));
    QCOMPARE(steps.Boxes.Shown.back().Text, QString::fromUtf8(kOwnSetUnusableMessage));
    QVERIFY(steps.Clipboard.Text().isEmpty());

    steps.Click("btnGeneratePassword");
    QCOMPARE(steps.Boxes.Shown.size(), size_t(2));
    QCOMPARE(steps.Boxes.Shown.back().Text, QString::fromUtf8(kOwnSetUnusableMessage));
    QVERIFY(steps.Find<QLineEdit>("edtpwd")->text().isEmpty());

    steps.Inputs.Answers = {QStringLiteral("10")};
    steps.Click("btnGenerateList");
    QCOMPARE(steps.Boxes.Shown.size(), size_t(3));
    QVERIFY(steps.Entries().isEmpty());

    // With a usable character added, passwords come from the own set alone.
    steps.Type("edtPersonal", QStringLiteral("x"));
    steps.Dialogs.Answers = {std::nullopt};
    steps.Click("btnGeneratePassword");
    QCOMPARE(steps.Dialogs.Calls.back().Title, QStringLiteral("Passwort speichern"));
    const QString password = steps.Find<QLineEdit>("edtpwd")->text();
    QVERIFY(!password.isEmpty());
    // Nothing but x and the separating dash may occur. A letter or digit from the classes would
    // show that they still take part next to the own set.
    QVERIFY2(QRegularExpression(QStringLiteral("^[x-]+$")).match(password).hasMatch(), qPrintable(password));
    QCOMPARE(steps.Find<QLineEdit>("edtpwdverify")->text(), password);

    // A minimum raised on the settings tab counts when the page is back.
    steps.Click("btnOK");
    QCOMPARE(steps.Window.CurrentPage(), int(wsPasswort));
    steps.Find<QLineEdit>("edtpwd")->clear();
    steps.Type("edtpwd", QStringLiteral("abcdefgh"));
    QCOMPARE(steps.Text("lblMindestLaenge"), QStringLiteral("Längenvorgabe erfüllt!"));
    steps.Click("btnGeneratorSettings");
    QVERIFY(steps.Find<QWidget>("sePwdMinLength")->isVisible());
    // The eight characters in the field sufficed for the minimum of 8. With 12 the page has to
    // work out its state anew on return and ask for 12 - 8 = 4 more.
    steps.Find<QSpinBox>("sePwdMinLength")->setValue(12);
    steps.Click("btnOK");
    QCOMPARE(steps.Text("lblMindestLaenge"), QStringLiteral("noch 4 Zeichen"));
    QCOMPARE(steps.Find<QPushButton>("btnMissing")->text(), QStringLiteral("4"));
  }
  void anEmptyPageGetsAGeneratedPasswordWhenTheGeneratorIsOn() {
    // This runs on the first page, before the password page is entered. The refusal has to be
    // queued here as well, because the dialog appears on entering, while the constructor is still
    // clicking on.
    TPasswordSteps steps([](TPasswordSteps& first) {
      first.Window.ShowSettings(stGenerator);
      first.Find<QCheckBox>("cbGeneratorStatus")->setChecked(true);
      first.Find<QCheckBox>("cbEnforceSaveAs")->setChecked(true);
      first.Click("btnOK");
      first.Dialogs.Answers = {std::nullopt};  // the generated password is offered for saving
    });
    QCOMPARE(steps.Window.CurrentPage(), int(wsPasswort));
    const QString password = steps.Find<QLineEdit>("edtpwd")->text();
    // At least the default length of 12. Dashes between the groups do not count towards it and may
    // make the text longer.
    QVERIFY(password.size() >= 12);
    QCOMPARE(steps.Find<QLineEdit>("edtpwdverify")->text(), password);
    QCOMPARE(steps.Dialogs.Calls.back().Title, QStringLiteral("Passwort speichern"));
    QVERIFY(steps.Find<QPushButton>("btnWeiter")->isEnabled());
    // Back and forth again keeps the password the user has seen.
    steps.Click("btnZurueck");
    // Only an empty page gets a password on entry. No answer is left in the queue, so generating
    // again would also fail on an unexpected dialog.
    steps.Click("btnWeiter");
    QCOMPARE(steps.Find<QLineEdit>("edtpwd")->text(), password);
  }

  // Takes lists and single keys out of the page and back in, through files and the clipboard, and
  // at the end checks the question about unsaved changes.
  void listsAndKeysTravelThroughFilesAndTheClipboard() {
    TPasswordSteps steps;
    auto* page = steps.Window.findChild<TPasswordPage*>();
    // The lines cover a leading blank that is trimmed, a key between marks with text around it,
    // and a line of dashes that is skipped. The 150 entries that follow exceed the limit of 100.
    std::string lines = "  Vorne-Blank\r\nNotiz [luk]Markiert-1[/luk] dahinter\r\n---\r\n";
    for (int line = 0; line < 150; ++line) lines += "Eintrag" + std::to_string(line) + "\r\n";
    steps.Dialogs.Answers = {PathToQString(steps.Sandbox.Root.Write("liste.pwl", lines))};
    steps.Click("btnListLoad");
    QStringList entries = steps.Entries();
    QCOMPARE(entries.size(), 100);
    QCOMPARE(entries.mid(0, 3), (QStringList{"Vorne-Blank", "Markiert-1", "Eintrag0"}));
    QCOMPARE(steps.Text("lblPasswordListInfo"), QStringLiteral("1 von 100 - Auswahl: 1"));
    QVERIFY(!page->ListModified());
    QVERIFY(steps.Find<QPushButton>("btnWeiter")->isEnabled());

    const fs::path central = steps.Window.Session().Folders().PersonalFolder;
    const fs::path saved = steps.Sandbox.Root / "gespeichert.pwl";
    // The second save is refused, as it is there just to show that the dialog now suggests the
    // file saved before.
    steps.Dialogs.Answers = {PathToQString(saved), std::nullopt};
    steps.Click("btnListSave");
    QCOMPARE(steps.Dialogs.Calls.back().Start, PathToQString(central / "Unbenannt.pwl"));
    const std::string written = ReadTextFile(saved);
    QVERIFY(written.starts_with("Vorne-Blank\r\nMarkiert-1\r\nEintrag0\r\n"));
    // The skipped line takes up no place: two keys and Eintrag0 to Eintrag97 make 100. The last
    // one has no line end after it.
    QVERIFY2(written.ends_with("\r\nEintrag97"), written.substr(written.size() - 30).c_str());  // "---" holds no key
    steps.Click("btnListSave");
    QCOMPARE(steps.Dialogs.Calls.back().Start, PathToQString(saved));

    // Files that cannot be written or read are named with the reason; nothing changes.
    const QString nowhere = PathToQString(steps.Sandbox.Root / "fehlt" / "x.pwl");
    // The folder does not exist, so writing fails as surely as reading. The password is set in
    // each round so that saving a key has something to save.
    for (const char* button : {"btnListSave", "btnKeySave", "btnListLoad", "btnKeyLoad"}) {
      steps.Find<QLineEdit>("edtpwd")->setText(QStringLiteral("Ein-Schluessel"));
      steps.Dialogs.Answers = {nowhere};
      const size_t shown = steps.Boxes.Shown.size();
      steps.Click(button);
      QVERIFY2(steps.Boxes.Shown.size() == shown + 1 && steps.Boxes.Shown.back().Text.contains(nowhere), button);
    }
    QCOMPARE(steps.Entries().size(), 100);

    steps.Click("btnListToClipboard");
    QCOMPARE(ToUtf8(steps.Clipboard.Text()), written);
    QCOMPARE(steps.Boxes.Shown.back().Text, QStringLiteral("Schlüssel-Liste in die Zwischenablage eingefügt!"));
    // Pasting replaces the 100 entries by four. Unlike a list loaded from a file, it counts as
    // modified, since it has not been saved from here.
    steps.Clipboard.SetText(QStringLiteral("eins\n[luk]zwei[/luk]\n  \ndrei \nacht"));
    steps.Click("btnListFromClipboard");
    QCOMPARE(steps.Entries(), (QStringList{"eins", "zwei", "drei", "acht"}));
    QVERIFY(page->ListModified());

    // The search selects every entry holding the text, ignoring case.
    auto* search = steps.Find<QLineEdit>("edtSuche");
    // "EI" is found in eins, zwei and drei but not in acht. The x typed next makes it "EIx", which
    // matches nothing, so the selection empties while the current entry remains the third.
    steps.Type("edtSuche", QStringLiteral("EI"));
    QCOMPARE(steps.Text("lblPasswordListInfo"), QStringLiteral("3 von 4 - Auswahl: 3"));
    QVERIFY(search->styleSheet().contains(QStringLiteral("#1a8a1a")));
    steps.Type("edtSuche", QStringLiteral("x"));
    QCOMPARE(steps.Text("lblPasswordListInfo"), QStringLiteral("3 von 4 - Auswahl: 0"));
    QVERIFY(search->styleSheet().contains(QStringLiteral("#d01010")));

    // A key file holds the marked password; loading puts it into both fields.
    steps.Find<QLineEdit>("edtpwd")->setText(QStringLiteral("Schlüssel-Wort"));  // keyClicks types ASCII only
    const fs::path keyFile = steps.Sandbox.Root / "schluessel.waf";
    steps.Dialogs.Answers = {PathToQString(keyFile)};
    steps.Click("btnKeySave");
    QCOMPARE(steps.Dialogs.Calls.back().Start, PathToQString(central / "Unbenannt.waf"));
    QCOMPARE(ReadTextFile(keyFile), std::string("[luk]Schlüssel-Wort[/luk]"));
    // Cleared so that the text checked afterwards can only have come from the file.
    steps.Find<QLineEdit>("edtpwd")->clear();
    steps.Dialogs.Answers = {PathToQString(keyFile)};
    steps.Click("btnKeyLoad");
    QCOMPARE(steps.Find<QLineEdit>("edtpwd")->text(), QStringLiteral("Schlüssel-Wort"));
    QCOMPARE(steps.Find<QLineEdit>("edtpwdverify")->text(), QStringLiteral("Schlüssel-Wort"));
    steps.Click("btnKeyToClipboard");
    QCOMPARE(steps.Clipboard.Text(), QStringLiteral("[luk]Schlüssel-Wort[/luk]"));
    // Only what stands between the marks is the key. The words before them and the line feed
    // behind them are dropped.
    steps.Clipboard.SetText(QStringLiteral("  Text davor [luk]Aus-der-Ablage[/luk]\n"));
    steps.Click("btnKeyFromClipboard");
    QCOMPARE(steps.Find<QLineEdit>("edtpwdverify")->text(), QStringLiteral("Aus-der-Ablage"));

    // Leaving with the pasted list unsaved asks; "Abbrechen" stays, "Ja" saves and goes on.
    steps.Boxes.Answers = {TAnswer::anCancel, TAnswer::anYes};
    steps.Dialogs.Answers = {PathToQString(steps.Sandbox.Root / "zuletzt.pwl")};
    steps.Click("btnWeiter");
    QCOMPARE(steps.Window.CurrentPage(), int(wsPasswort));
    QVERIFY(steps.Boxes.Shown.back().Text.startsWith(QStringLiteral("Sie haben Änderungen an der Passwortliste")));
    steps.Click("btnWeiter");
    QCOMPARE(steps.Window.CurrentPage(), int(wsFinish));
    QCOMPARE(ReadTextFile(steps.Sandbox.Root / "zuletzt.pwl"), std::string("eins\r\nzwei\r\ndrei\r\nacht"));
    QVERIFY(!page->ListModified());
  }
};

}  // namespace pakton

// A class with Q_OBJECT that is defined in a source file needs its generated moc code included
// there, after the class. Without the include that follows, the program would not link.
PAKTON_QTEST_MAIN(pakton::CreatorStepsTest)
#include "CreatorStepsTest.moc"
