// Two starts of one program on one runtime folder: the second hands its arguments to the
// first. Real processes, so the lock and the socket are those the programs use.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <signal.h>

#include <memory>

#include "GuiTestSupport.h"
#include "TestSupport.h"

namespace pakton {

// Qt Test runs each private slot as a test, and calls init() and cleanup() around every data row,
// so each run starts with its own runtime folder and no lock left from the one before.
class SingleInstanceTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<test::TTempDir> FRuntime;

  // Copies the test's own environment and changes only the runtime folder, which decides which
  // probes meet each other.
  QProcessEnvironment Environment(const std::filesystem::path& runtime) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), PathToQString(runtime));
    return environment;
  }

  // Starts the probe in runtime and waits for its first line.
  QByteArray StartProbe(QProcess& probe, const std::filesystem::path& runtime,
                        const QStringList& arguments = {}) {
    probe.setProcessEnvironment(Environment(runtime));
    probe.start(QStringLiteral(PAKTON_INSTANCE_PROBE), arguments);
    return NextLine(probe);
  }

  // The probe's next output line; empty when it ended without one.
  static QByteArray NextLine(QProcess& probe) {
    // Output can arrive in pieces, so it waits until a whole line is there. The 30 seconds apply
    // to each wait, not to the sum.
    while (!probe.canReadLine())
      if (!probe.waitForReadyRead(30000)) return {};
    return probe.readLine().trimmed();
  }

  // A later start in workingFolder; its exit code.
  int RunSecond(const std::filesystem::path& runtime, const QStringList& arguments,
                const std::filesystem::path& workingFolder) {
    QProcess second;
    second.setProcessEnvironment(Environment(runtime));
    second.setWorkingDirectory(PathToQString(workingFolder));
    second.start(QStringLiteral(PAKTON_INSTANCE_PROBE), arguments);
    // -1 stands for a start that did not finish in time; the tests expect 3 from one that handed
    // its arguments over.
    if (!second.waitForFinished(30000)) return -1;
    return second.exitCode();
  }

  // The folder must be the one the first probe was started in, or the request reaches another
  // instance. A failed check here returns only from this helper, not from the calling test.
  void Quit(QProcess& first, const std::filesystem::path& runtime) {
    RunSecond(runtime, {QStringLiteral("--quit")}, runtime);
    QVERIFY(first.waitForFinished(30000));
  }

private slots:
  void init() { FRuntime = std::make_unique<test::TTempDir>(); }
  void cleanup() { FRuntime.reset(); }

  void secondStartHandsItsArgumentsToTheFirst_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("a theme file") << QStringList{"/home/anna/Themen/Blauer Abend.tsd"};
    QTest::newRow("relative path and umlauts") << QStringList{"Grün.tsd", "-x"};
    // Splitting the message at blanks or line breaks, or dropping empty entries, would change this
    // list.
    QTest::newRow("empty and blank arguments") << QStringList{"", " ", "a\nb"};
    QTest::newRow("no arguments") << QStringList{};
    QStringList many;
    for (int i = 0; i < 300; ++i) many << QStringLiteral("/themes/theme number %1.tsd").arg(i);
    // These 300 paths come to 8290 characters, so the message is far longer than in the other
    // rows.
    QTest::newRow("many arguments") << many;
  }
  void secondStartHandsItsArgumentsToTheFirst() {
    QFETCH(QStringList, arguments);
    QProcess first;
    QCOMPARE(StartProbe(first, FRuntime->Path()), QByteArray("first"));
    // Differs from the folder the first probe runs in, so the reported folder can only be that of
    // the second start.
    const std::filesystem::path workingFolder = FRuntime->Path() / "work";
    std::filesystem::create_directories(workingFolder);
    QCOMPARE(RunSecond(FRuntime->Path(), arguments, workingFolder), 3);
    const QJsonObject received = QJsonDocument::fromJson(NextLine(first)).object();
    QCOMPARE(received.value("arguments").toArray().toVariantList(), QVariant(arguments).toList());
    QCOMPARE(received.value("folder").toString(), PathToQString(workingFolder));
    Quit(first, FRuntime->Path());
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
  }

  // A first instance that was killed leaves its lock and socket; the next start takes over.
  void aKilledInstanceLeavesNoObstacle() {
    QProcess killed;
    QCOMPARE(StartProbe(killed, FRuntime->Path()), QByteArray("first"));
    ::kill(static_cast<pid_t>(killed.processId()), SIGKILL);
    // Waiting also reaps the killed process; until then its process id would still exist when the
    // next probe starts.
    QVERIFY(killed.waitForFinished(30000));
    QVERIFY(std::filesystem::exists(FRuntime->Path() / "probe.lock"));

    QProcess next;
    QCOMPARE(StartProbe(next, FRuntime->Path()), QByteArray("first"));
    // Printing "first" is not enough: the new instance must also accept arguments from a later
    // start.
    QCOMPARE(RunSecond(FRuntime->Path(), {QStringLiteral("b.tsd")}, FRuntime->Path()), 3);
    QVERIFY(NextLine(next).contains("b.tsd"));
    Quit(next, FRuntime->Path());
  }

  // Both probes report "first" while running side by side, and each is ended through its own
  // folder.
  void eachRuntimeFolderHasItsOwnInstance() {
    test::TTempDir other;
    QProcess first, second;
    QCOMPARE(StartProbe(first, FRuntime->Path()), QByteArray("first"));
    QCOMPARE(StartProbe(second, other.Path()), QByteArray("first"));
    Quit(first, FRuntime->Path());
    Quit(second, other.Path());
  }
};

}  // namespace pakton

PAKTON_QTEST_MAIN(pakton::SingleInstanceTest)
#include "SingleInstanceTest.moc"
