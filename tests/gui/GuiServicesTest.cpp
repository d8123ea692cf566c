// The small Qt services of the library, offscreen: the scan dispatcher, the help opener,
// started programs and the message boxes.

#include <QAbstractButton>
#include <QColorDialog>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "doubles/FakeProcessStarter.h"
#include "doubles/MemoryClipboard.h"
#include "doubles/RecordingColorDialogs.h"
#include "doubles/RecordingFileDialogs.h"
#include "doubles/RecordingInputBoxes.h"
#include "doubles/RecordingSounds.h"
#include "documents/FScanner.h"
#include "gui/ColorDialogs.h"
#include "gui/HelpOpener.h"
#include "gui/MessageBoxes.h"
#include "gui/Processes.h"
#include "gui/QtScanDispatcher.h"

namespace pakton {

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table instead,
// and the slot of the same name without the ending then runs once per row.
class GuiServicesTest : public QObject {
  Q_OBJECT

private slots:
  // Scan returns at once; every event then runs on the GUI thread from its event loop.
  void scanEventsRunOnTheGuiThread() {
    test::TTempDir folder;
    // c.txt does not match the mask set below, so the scan must find two files and not three.
    for (const char* name : {"a.tsd", "b.tsd", "c.txt"}) folder.Write(name, "x");
    // Declared before the scanner, which is built on it, so that the scanner is destroyed first.
    TQtScanDispatcher dispatcher;
    TBaseScanner scanner(dispatcher);
    scanner.ScanStrategy = TScanStrategy::ssSpecifiedDir;
    scanner.Directory = folder.Path().string();
    scanner.Files = "*.tsd";
    scanner.Priority = TThreadPriority::tpNormal;
    QStringList found;
    bool onGuiThread = true, done = false;
    scanner.OnFileFound = [&](TBaseScanner&, const std::string& name, const std::string&, int, int64_t, TDateTime) {
      // Collected in a flag instead of checked here, because QVERIFY would only leave the callback
      // and not the test.
      onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
      found << ToQString(name);
    };
    scanner.OnProcessDone = [&](TBaseScanner&, int64_t count, int64_t) {
      onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
      // A wrong count leaves done false, and the wait below then fails by running out of time.
      done = count == 2;
    };
    scanner.Scan();
    // Scan has returned, but the end of the scan is an event that still has to be delivered, so
    // the scanner counts as busy until then.
    QVERIFY(scanner.InProcess());
    QVERIFY(found.isEmpty());  // nothing ran inside Scan
    // Runs the event loop while it waits, which is what lets the posted events through. They are
    // expected here and nowhere earlier.
    QTRY_VERIFY(done);
    QVERIFY(onGuiThread);
    // A directory gives its files in no fixed order.
    found.sort();
    QCOMPARE(found, (QStringList{"a.tsd", "b.tsd"}));
    QVERIFY(!scanner.InProcess());
  }

  void callsQueuedBeforeTheDispatcherEndsAreDropped() {
    bool ran = false;
    // Held by pointer so that it can be destroyed in the middle of the test, before the event loop
    // has had a turn.
    auto dispatcher = std::make_unique<TQtScanDispatcher>();
    dispatcher->Post([&ran] { ran = true; });
    dispatcher.reset();
    // Gives a call that is still queued its chance to run; without this the check below would pass
    // in any case.
    QCoreApplication::processEvents();
    QVERIFY(!ran);
  }

  void helpOpensThePageOfTheContext_data() {
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("page");
    // The pages written below put wizard.html into both folders but themes.html and index.html
    // into the second alone, so each row can tell which folder was used.
    QTest::newRow("page in the second folder") << "themes" << "second/themes.html";
    QTest::newRow("first folder wins") << "wizard" << "first/wizard.html";
    QTest::newRow("no page: the index") << "unknown" << "second/index.html";
    // Seen from the second folder this path leads to a page that really exists, first/wizard.html.
    // Getting the index instead shows that the context was refused and not just missing.
    QTest::newRow("no way out of the folder") << "../first/wizard" << "second/index.html";
    QTest::newRow("empty context") << "" << "second/index.html";
  }
  void helpOpensThePageOfTheContext() {
    QFETCH(QString, context);
    QFETCH(QString, page);
    test::TTempDir root;
    for (const char* file : {"first/wizard.html", "second/wizard.html", "second/themes.html", "second/index.html"})
      root.Write(file, "<html></html>");
    std::vector<QUrl> opened;
    // Takes the place of the browser: it notes the address and reports success, the comma operator
    // doing both in one return.
    const THelpOpener help({PathToQString(root / "first"), PathToQString(root / "second")},
                           [&opened](const QUrl& url) { return opened.push_back(url), true; });
    QVERIFY(help.Open(context));
    // One call opens one page, even when both folders have a match.
    QCOMPARE(opened.size(), size_t{1});
    QCOMPARE(opened[0], QUrl::fromLocalFile(PathToQString(root / ToUtf8(page))));
  }

  void helpWithoutPagesOpensNothing() {
    test::TTempDir root;
    bool called = false;
    // The folder is empty, without even an index to fall back on, so Open has to return false
    // before it gets to this function.
    const THelpOpener help({PathToQString(root.Path())}, [&called](const QUrl&) { return called = true; });
    QVERIFY(!help.Open(QStringLiteral("wizard")));
    QVERIFY(!called);
  }

  void f1OpensTheCurrentContext() {
    test::TTempDir root;
    root.Write("logo.html", "<html></html>");
    std::vector<QUrl> opened;
    const THelpOpener help({PathToQString(root.Path())}, [&opened](const QUrl& url) { return opened.push_back(url), true; });
    QWidget window;
    QString context = QStringLiteral("logo");
    help.BindF1(&window, [&context] { return context; });
    window.show();
    window.activateWindow();
    // Qt delivers shortcuts to the active window, so the key press has to wait until the window is
    // one.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F1);
    QCOMPARE(opened.size(), size_t{1});
    QCOMPARE(opened[0], QUrl::fromLocalFile(PathToQString(root / "logo.html")));
  }

  void startedProgramsReportTheirEnd_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("terminate");
    QTest::addColumn<int>("exitCode");
    // The exit code of the program is passed on as it is; a program that could not start and one
    // that was terminated both report -1.
    QTest::newRow("exit code") << "sh" << QStringList{"-c", "exit 5"} << false << 5;
    QTest::newRow("missing program") << "/nonexistent/viewer" << QStringList{} << false << -1;
    // Sleeps far longer than the wait below lasts, so the end can only come from Terminate.
    QTest::newRow("terminated") << "sleep" << QStringList{"60"} << true << -1;
  }
  void startedProgramsReportTheirEnd() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(bool, terminate);
    QFETCH(int, exitCode);
    TQtProcessStarter starter;
    const auto process = starter.Start(program, arguments);
    std::vector<int> ends;
    // Set after Start has returned. The report must therefore come later, even for a program that
    // does not exist; one made inside Start would be lost and the wait would fail.
    process->OnFinished = [&ends](int code) { ends.push_back(code); };
    if (terminate) {
      // Only this row can count on a program that is still running; the others may end at any
      // moment.
      QVERIFY(process->Running());
      process->Terminate();
    }
    QTRY_COMPARE(ends.size(), size_t{1});
    QCOMPARE(ends[0], exitCode);
    QVERIFY(!process->Running());
    QCoreApplication::processEvents();  // a second report would come from the event loop
    QCOMPARE(ends.size(), size_t{1});
  }

  // The boxes speak German; each button gives its answer, closing counts as no or cancel.
  void messageBoxesAnswerByTheirButtons_data() {
    QTest::addColumn<bool>("withCancel");
    QTest::addColumn<QString>("button");  // empty: Escape
    QTest::addColumn<int>("answer");
    QTest::newRow("Ja") << false << "Ja" << int(TAnswer::anYes);
    QTest::newRow("Nein") << false << "Nein" << int(TAnswer::anNo);
    QTest::newRow("Escape on yes/no") << false << "" << int(TAnswer::anNo);
    QTest::newRow("Ja of three") << true << "Ja" << int(TAnswer::anYes);
    QTest::newRow("Abbrechen") << true << "Abbrechen" << int(TAnswer::anCancel);
    QTest::newRow("Escape on yes/no/cancel") << true << "" << int(TAnswer::anCancel);
  }
  void messageBoxesAnswerByTheirButtons() {
    QFETCH(bool, withCancel);
    QFETCH(QString, button);
    QFETCH(int, answer);
    QStringList captions;
    // The question blocks in its own event loop until it is answered. The timer is set first and
    // fires inside that loop, when the box is the active modal window.
    QTimer::singleShot(0, this, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      // Goes on after the click to collect the remaining captions. The box is still there, because
      // the question cannot return before this handler does.
      for (QAbstractButton* shown : box->buttons()) {
        captions << shown->text();
        if (shown->text() == button) shown->click();
      }
      if (button.isEmpty()) QTest::keyClick(box, Qt::Key_Escape);
    });
    TQtMessageBoxes boxes;
    // AskYesNo gives just a bool, which is turned into anYes or anNo so that both kinds of box can
    // be compared with the same column.
    const TAnswer given = withCancel ? boxes.AskYesNoCancel("Speichern?", "Velmora Pakton", TBoxIcon::biQuestion)
                          : boxes.AskYesNo("Löschen?", "Velmora Pakton", TBoxIcon::biWarning) ? TAnswer::anYes
                                                                                             : TAnswer::anNo;
    QCOMPARE(int(given), answer);
    // The order of the buttons depends on the platform's style, so the captions are compared in
    // alphabetical order.
    captions.sort();
    const QStringList expected = withCancel ? QStringList{"Abbrechen", "Ja", "Nein"} : QStringList{"Ja", "Nein"};
    QCOMPARE(captions, expected);
  }

  // The colour dialog starts at the given colour and gives the chosen one, or nothing when
  // it is cancelled.
  void colorDialogGivesTheChosenColour_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("chosen") << true;
    QTest::newRow("cancelled") << false;
  }
  void colorDialogGivesTheChosenColour() {
    QFETCH(bool, accept);
    QColor shownFirst;
    QString title;
    // Works like the timer for the message boxes: it fires in the dialog's own event loop, while
    // ChooseColor is waiting.
    QTimer::singleShot(0, this, [&] {
      auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      // Read before a new colour is set, as this is the one the dialog opened with.
      shownFirst = dialog->currentColor();
      title = dialog->windowTitle();
      // Done in both rows, so the cancelled one shows that a colour already picked is dropped on
      // reject and not returned.
      dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
      if (accept) dialog->accept();
      else dialog->reject();
    });
    TQtColorDialogs dialogs;
    const auto chosen = dialogs.ChooseColor(QColor(0xAB, 0x82, 0x5D), QStringLiteral("Farbe"));
    QCOMPARE(shownFirst, QColor(0xAB, 0x82, 0x5D));
    QCOMPARE(title, QStringLiteral("Farbe"));
    QCOMPARE(chosen, accept ? std::optional<QColor>(QColor(0x12, 0x34, 0x56)) : std::optional<QColor>());
  }

  // The doubles the programs' tests answer dialogs with: queued answers, recorded calls, and
  // started programs that end when the test says.
  void doublesAnswerAsQueued() {
    test::TRecordingInputBoxes inputs;
    // An answer without a value stands for a cancelled dialog.
    inputs.Answers = {QStringLiteral("Blue Dream"), std::nullopt};
    // The calls go through the interface, as those of the programs do; the answers and records are
    // reached through the double itself.
    TInputBoxes& asked = inputs;
    QCOMPARE(asked.InputText("Themenbezeichnung", "Name(z.B. Blue Dream)", "Neu"), std::optional<QString>("Blue Dream"));
    QCOMPARE(asked.InputText("Themenbezeichnung", "Name", ""), std::optional<QString>());
    QCOMPARE(inputs.Asked.at(0).Initial, QStringLiteral("Neu"));
    // The queue is empty by now. A question the test did not foresee throws instead of getting an
    // invented answer.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, asked.InputText("x", "y", "z"));

    test::TRecordingFileDialogs files;
    // Several files chosen at once are queued as one string with a line break between them, which
    // OpenFiles takes apart.
    files.Answers = {QStringLiteral("/a.tra"), QStringLiteral("/b.wav\n/c.wav"), std::nullopt};
    TFileDialogs& dialogs = files;
    QCOMPARE(dialogs.OpenFile("Auswahl", "/", "Nachrichten Tabelle(*.tra)|*.tra"), std::optional<QString>("/a.tra"));
    QCOMPARE(dialogs.OpenFiles("Auswahl", "/", ""), (QStringList{"/b.wav", "/c.wav"}));
    QCOMPARE(dialogs.SaveFile("Speichern", "/", "", "bmp"), std::optional<QString>());
    // Opening and saving share one queue and one list of calls, so the save, as the third call,
    // stands at index 2.
    QCOMPARE(files.Calls.at(2).Kind, test::TRecordingFileDialogs::TKind::fkSave);
    QCOMPARE(files.Calls.at(2).DefaultSuffix, QStringLiteral("bmp"));

    test::TRecordingColorDialogs colours;
    colours.Answers = {QColor(Qt::red), std::nullopt};
    TColorDialogs& colourDialogs = colours;
    QCOMPARE(colourDialogs.ChooseColor(Qt::white, "Farbe"), std::optional<QColor>(QColor(Qt::red)));
    QCOMPARE(colourDialogs.ChooseColor(Qt::white, "Farbe"), std::optional<QColor>());
    QCOMPARE(colours.Calls.at(0).Initial, QColor(Qt::white));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, colourDialogs.ChooseColor(Qt::white, "Farbe"));

    test::TMemoryClipboard clipboard;
    static_cast<TClipboard&>(clipboard).SetText(QStringLiteral("[luk]x[/luk]"));
    QCOMPARE(clipboard.Text(), QStringLiteral("[luk]x[/luk]"));

    test::TRecordingSounds sounds;
    static_cast<TSounds&>(sounds).Beep();
    QVERIFY(static_cast<TSounds&>(sounds).Play(QStringLiteral("/n.wav")));
    QCOMPARE(sounds.Heard, (QStringList{"beep", "/n.wav"}));

    test::TFakeProcessStarter starter;
    // No event loop is needed here, unlike with the real starter: the code is in the list as soon
    // as End returns.
    std::vector<int> ends;
    auto viewer = static_cast<TProcessStarter&>(starter).Start("Pakton_Viewer", {"/th", "/t/a.tsd"});
    viewer->OnFinished = [&ends](int code) { ends.push_back(code); };
    // Started holds weak pointers, so each access has to lock one first, and the test's own
    // pointer is what keeps the process alive.
    QCOMPARE(starter.Started.at(0).lock()->Arguments, (QStringList{"/th", "/t/a.tsd"}));
    starter.Started.at(0).lock()->End(5);
    QCOMPARE(ends, std::vector<int>{5});
    QVERIFY(!viewer->Running());
    viewer.reset();
    // Dropping the last pointer ends the object. A test can use this to see whether a program lets
    // go of a process it started.
    QVERIFY(starter.Started.at(0).expired());
  }
};

}  // namespace pakton

// Gives the program its main, which creates the QApplication before the test object. The .moc file
// has to be included after it because a class with Q_OBJECT is defined in this source file.
PAKTON_QTEST_MAIN(pakton::GuiServicesTest)
#include "GuiServicesTest.moc"
