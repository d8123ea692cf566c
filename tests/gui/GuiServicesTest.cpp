// The small Qt services of the library, offscreen: the scan dispatcher, the help opener,
// started programs and the message boxes.

#include <QAbstractButton>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "documents/FScanner.h"
#include "gui/HelpOpener.h"
#include "gui/MessageBoxes.h"
#include "gui/Processes.h"
#include "gui/QtScanDispatcher.h"

namespace pakton {

class GuiServicesTest : public QObject {
  Q_OBJECT

private slots:
  // Scan returns at once; every event then runs on the GUI thread from its event loop.
  void scanEventsRunOnTheGuiThread() {
    test::TTempDir folder;
    for (const char* name : {"a.tsd", "b.tsd", "c.txt"}) folder.Write(name, "x");
    TQtScanDispatcher dispatcher;
    TBaseScanner scanner(dispatcher);
    scanner.ScanStrategy = TScanStrategy::ssSpecifiedDir;
    scanner.Directory = folder.Path().string();
    scanner.Files = "*.tsd";
    scanner.Priority = TThreadPriority::tpNormal;
    QStringList found;
    bool onGuiThread = true, done = false;
    scanner.OnFileFound = [&](TBaseScanner&, const std::string& name, const std::string&, int, int64_t, TDateTime) {
      onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
      found << ToQString(name);
    };
    scanner.OnProcessDone = [&](TBaseScanner&, int64_t count, int64_t) {
      onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
      done = count == 2;
    };
    scanner.Scan();
    QVERIFY(scanner.InProcess());
    QVERIFY(found.isEmpty());  // nothing ran inside Scan
    QTRY_VERIFY(done);
    QVERIFY(onGuiThread);
    found.sort();
    QCOMPARE(found, (QStringList{"a.tsd", "b.tsd"}));
    QVERIFY(!scanner.InProcess());
  }

  void callsQueuedBeforeTheDispatcherEndsAreDropped() {
    bool ran = false;
    auto dispatcher = std::make_unique<TQtScanDispatcher>();
    dispatcher->Post([&ran] { ran = true; });
    dispatcher.reset();
    QCoreApplication::processEvents();
    QVERIFY(!ran);
  }

  void helpOpensThePageOfTheContext_data() {
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("page");
    QTest::newRow("page in the second folder") << "themes" << "second/themes.html";
    QTest::newRow("first folder wins") << "wizard" << "first/wizard.html";
    QTest::newRow("no page: the index") << "unknown" << "second/index.html";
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
    const THelpOpener help({PathToQString(root / "first"), PathToQString(root / "second")},
                           [&opened](const QUrl& url) { return opened.push_back(url), true; });
    QVERIFY(help.Open(context));
    QCOMPARE(opened.size(), size_t{1});
    QCOMPARE(opened[0], QUrl::fromLocalFile(PathToQString(root / ToUtf8(page))));
  }

  void helpWithoutPagesOpensNothing() {
    test::TTempDir root;
    bool called = false;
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
    QTest::newRow("exit code") << "sh" << QStringList{"-c", "exit 5"} << false << 5;
    QTest::newRow("missing program") << "/nonexistent/viewer" << QStringList{} << false << -1;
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
    process->OnFinished = [&ends](int code) { ends.push_back(code); };
    if (terminate) {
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
    QTimer::singleShot(0, this, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      for (QAbstractButton* shown : box->buttons()) {
        captions << shown->text();
        if (shown->text() == button) shown->click();
      }
      if (button.isEmpty()) QTest::keyClick(box, Qt::Key_Escape);
    });
    TQtMessageBoxes boxes;
    const TAnswer given = withCancel ? boxes.AskYesNoCancel("Speichern?", "Velmora Pakton", TBoxIcon::biQuestion)
                          : boxes.AskYesNo("Löschen?", "Velmora Pakton", TBoxIcon::biWarning) ? TAnswer::anYes
                                                                                             : TAnswer::anNo;
    QCOMPARE(int(given), answer);
    captions.sort();
    const QStringList expected = withCancel ? QStringList{"Abbrechen", "Ja", "Nein"} : QStringList{"Ja", "Nein"};
    QCOMPARE(captions, expected);
  }
};

}  // namespace pakton

PAKTON_QTEST_MAIN(pakton::GuiServicesTest)
#include "GuiServicesTest.moc"
