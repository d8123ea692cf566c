// Theme packs offscreen: downloads from a web server this test runs on the loopback address
// (a pack, a missing file, a page instead of a pack, redirects, a cancel), unpacked into the
// sandbox's shared themes folder, the downloaded file gone afterwards.

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <map>

#include "CreatorSandbox.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "ZipFixture.h"
#include "creator/DownloadDialog.h"
#include "creator/ThemePackDownload.h"
#include "creator/ThemePackInstaller.h"
#include "doubles/MemoryClipboard.h"
#include "doubles/RecordingFileDialogs.h"
#include "doubles/RecordingMessageBoxes.h"
#include "platform/Files.h"

namespace pakton {

namespace fs = std::filesystem;

// A web server of a few fixed answers; a "stalled" answer sends part of its body and waits.
class TLoopbackServer : public QObject {
public:
  // Headers are sent as they stand, so each one must bring its own line end.
  struct TAnswer {
    QByteArray Status = "200 OK";
    QByteArray Headers;
    QByteArray Body;
    bool Stalled = false;
  };

  // No port is named, so the system picks a free one and Url has to ask the server for it. One
  // signal may stand for several waiting connections, hence the loop.
  TLoopbackServer() {
    QVERIFY(FServer.listen(QHostAddress::LocalHost));
    connect(&FServer, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = FServer.nextPendingConnection())
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Answer(socket); });
    });
  }
  QUrl Url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(FServer.serverPort()).arg(path));
  }

  std::map<QByteArray, TAnswer> Answers;
  QList<QByteArray> UserAgents;
  // Shows that a request came in at all, or that none did.
  int Answered = 0;

private:
  // A request can arrive in pieces, so they are gathered per socket and nothing is answered before
  // the blank line that ends the header.
  void Answer(QTcpSocket* socket) {
    QByteArray& request = FRequests[socket];
    request += socket->readAll();
    if (!request.contains("\r\n\r\n")) return;
    // The second word of "GET /pack.zip HTTP/1.1" is the path. A malformed line gives an empty one
    // and ends in the 404 below.
    const QByteArray path = request.split(' ').value(1);
    // The name is compared in lower case because header names have no fixed case. The value starts
    // after the 11 characters of "user-agent:".
    for (const QByteArray& line : request.split('\n'))
      if (line.toLower().startsWith("user-agent:")) UserAgents << line.mid(11).trimmed();
    const auto found = Answers.find(path);
    const TAnswer answer = found != Answers.end() ? found->second : TAnswer{"404 Not Found", {}, "missing", false};
    // A stalled answer promises a hundred times what it sends, 409600 bytes for a body of 4096, so
    // the client keeps waiting for the rest.
    const qsizetype length = answer.Stalled ? answer.Body.size() * 100 : answer.Body.size();
    socket->write("HTTP/1.1 " + answer.Status + "\r\nContent-Length: " + QByteArray::number(length) +
                  "\r\nConnection: close\r\n" + answer.Headers + "\r\n" + answer.Body);
    socket->flush();
    ++Answered;
    // A stalled connection stays open, so it is up to the client to end the transfer.
    if (!answer.Stalled) socket->disconnectFromHost();
  }

  QTcpServer FServer;
  std::map<QTcpSocket*, QByteArray> FRequests;
};

// A sandboxed session, an installer and a web server for one test. The dialogs and the clipboard
// are doubles, so nothing waits for a user. Each test makes its own, so no installed file or
// message box is left over from another.
struct TThemePackRun {
  TThemePackRun() {
    test::TCreatorSandbox::WriteTheme(Sandbox.Program / "Themes", "Standard");
    Session.Start({});
    // One theme lies in a subfolder, which shows that folders in the pack are unpacked as well.
    const std::string pack = test::WriteZip(Sandbox.Root / "pack.zip", {{.RawName = "Blau.tsd", .Contents = "blau"},
                                                                        {.RawName = "Pro/Rot.tsd", .Contents = "rot"}});
    Server.Answers["/pack.zip"] = {"200 OK", "Content-Type: application/zip\r\n", QByteArray::fromStdString(pack)};
    Server.Answers["/page.zip"] = {"200 OK", "Content-Type: text/html\r\n", "<html><body>Neu!</body></html>"};
    // The first redirect stays on the loopback server. The second leads to another host over plain
    // http, which the address rule refuses.
    Server.Answers["/moved.zip"] = {"302 Found", "Location: /pack.zip\r\n", {}};
    Server.Answers["/away.zip"] = {"302 Found", "Location: http://example.org/pack.zip\r\n", {}};
    Server.Answers["/slow.zip"] = {"200 OK", {}, QByteArray(4096, 'x'), true};
  }

  // Downloads the standard pack from path and waits for the end.
  bool Install(const QString& path) {
    // The installer takes the address from the settings, so it has to be set before the call.
    Session.Settings().ThemePackStandard = Server.Url(path).toString().toStdString();
    QSignalSpy done(&Installer, &TThemePackInstaller::Done);
    Installer.Install(TThemePack::tpStandard);
    // The Qt check macros return without a value and cannot be used in a function with a result,
    // so a missing end stops the whole run.
    if (!done.wait(30000)) qFatal("the download did not end");
    return done.front().front().toBool();
  }
  bool Installed() const { return fs::is_regular_file(Sandbox.SharedThemes() / "Pro/Rot.tsd"); }
  // Nothing of the download stays in the temporary folder.
  bool TempEmpty() const { return fs::is_empty(Sandbox.Temp); }

  // The order of these members matters: Services takes the doubles above it, and Installer takes
  // Session, Services and Window, so each must be declared after what it uses.
  test::TCreatorSandbox Sandbox;
  test::TRecordingMessageBoxes Boxes;
  test::TRecordingFileDialogs Dialogs;
  test::TMemoryClipboard Clipboard;
  // The help opener reports success without opening anything.
  TCreatorServices Services{Boxes, Dialogs, Clipboard, THelpOpener({}, [](const QUrl&) { return true; }),
                            [](QWidget*, const QString&) { return QString(); }};
  TCreatorSession Session{Sandbox.Environment(false)};
  QWidget Window;
  TThemePackInstaller Installer{Session, Services, &Window};
  TLoopbackServer Server;
};

class ThemePackTest : public QObject {
  Q_OBJECT

private slots:
  void onlyHttpsOrTheLoopbackAddressIsFetched() {
    const std::pair<const char*, bool> cases[] = {
        {"https://download.velmora.de/pakton4/themen/standard.zip", true},
        {"http://127.0.0.1:8080/pack.zip", true},
        {"http://127.1.2.3/pack.zip", true},
        {"http://localhost/pack.zip", true},
        {"http://[::1]:81/pack.zip", true},
        {"http://download.velmora.de/standard.zip", false},
        {"http://10.0.0.1/pack.zip", false},
        {"ftp://127.0.0.1/pack.zip", false},
        {"file:///tmp/pack.zip", false},
        {"https:///pack.zip", false},
    };
    for (const auto& [address, allowed] : cases)
      QVERIFY2(TThemePackDownload::AllowedAddress(QUrl(QString::fromLatin1(address))) == allowed, address);
  }

  // A status of 200 is not enough, since the page answers with it too and is refused. Success or
  // failure, the user sees exactly one message, the temporary folder is empty and the installer is
  // free again.
  void packsAreInstalledOnlyFromASuccessfulZipAnswer() {
    const std::tuple<const char*, bool> cases[] = {
        {"/pack.zip", true}, {"/missing.zip", false}, {"/page.zip", false}, {"/moved.zip", true}, {"/away.zip", false},
    };
    for (const auto& [path, installs] : cases) {
      // Made anew for each case, so a pack installed by an earlier row cannot count for a later
      // one.
      TThemePackRun run;
      QCOMPARE(run.Install(QString::fromLatin1(path)), installs);
      QVERIFY2(run.Installed() == installs, path);
      QCOMPARE(run.Boxes.Shown.size(), size_t{1});
      QCOMPARE(run.Boxes.Shown[0].Text, QString::fromUtf8(installs ? kThemePackDoneMessage : kThemePackFailedMessage));
      QVERIFY2(run.TempEmpty(), path);
      QVERIFY(!run.Installer.Busy());
    }
  }

  void aSecondDownloadReplacesTheFilesAndTheUserAgentIsTheBrand() {
    TThemePackRun run;
    QVERIFY(run.Install(QStringLiteral("/pack.zip")));
    // Alters an installed theme so that the second download has something to overwrite.
    WriteWholeFile(run.Sandbox.SharedThemes() / "Blau.tsd", "geändert");
    QVERIFY(run.Install(QStringLiteral("/pack.zip")));
    QCOMPARE(QByteArray::fromStdString(ReadWholeFile(run.Sandbox.SharedThemes() / "Blau.tsd")), QByteArray("blau"));
    // Two entries also mean that each installation sent a single request.
    QCOMPARE(run.Server.UserAgents, (QList<QByteArray>{"Velmora", "Velmora"}));
  }

  void nothingIsFetchedWhileAPackageIsBeingMade() {
    TThemePackRun run;
    bool making = true;
    // Captured by reference, so setting the variable later changes the installer's next answer.
    run.Installer.CreationRunning = [&making] { return making; };
    run.Session.Settings().ThemePackStandard = run.Server.Url(QStringLiteral("/pack.zip")).toString().toStdString();
    run.Installer.Install(TThemePack::tpStandard);
    QVERIFY(!run.Installer.Dialog());
    // Keeps the event loop running for a moment, so that a request sent by mistake would reach the
    // server and be counted.
    QTest::qWait(200);
    QCOMPARE(run.Server.Answered, 0);
    making = false;
    QVERIFY(run.Install(QStringLiteral("/pack.zip")));
    QVERIFY(run.Installed());
  }

  void cancellingInTheDialogStopsTheDownloadAndInstallsNothing() {
    TThemePackRun run;
    run.Session.Settings().ThemePackStandard = run.Server.Url(QStringLiteral("/slow.zip")).toString().toStdString();
    QSignalSpy done(&run.Installer, &TThemePackInstaller::Done);
    run.Installer.Install(TThemePack::tpStandard);
    TDownloadDialog* dialog = run.Installer.Dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Downloading"));
    // Waits until the server has answered, so that the cancel meets a running transfer and not one
    // that has yet to begin.
    QTRY_COMPARE_WITH_TIMEOUT(run.Server.Answered, 1, 30000);  // part of the pack is on its way
    run.Installer.Install(TThemePack::tpPro);  // ignored while busy
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"));
    QCOMPARE(cancel->text(), QStringLiteral("Abbruch"));
    cancel->click();
    // Done may already be sent during the click. Waiting alone would then look for a second signal
    // and run out of time.
    QVERIFY(done.count() == 1 || done.wait(30000));
    // One signal and one message box also show that the second Install call started nothing.
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.front().front().toBool(), false);
    QVERIFY(!run.Installed());
    QVERIFY(run.TempEmpty());
    QCOMPARE(run.Boxes.Shown.size(), size_t{1});
    QCOMPARE(run.Boxes.Shown[0].Text, QString::fromUtf8(kThemePackFailedMessage));
  }

  // Hours appear only when there are some, and minutes get a leading zero only after hours: 3725 =
  // 3600 + 2 x 60 + 5 gives 1:02:05, while 65 gives 1:05.
  void theDialogShowsTimesAsMinutesAndSeconds() {
    QCOMPARE(DurationText(0), QStringLiteral("0:00"));
    QCOMPARE(DurationText(65), QStringLiteral("1:05"));
    QCOMPARE(DurationText(3725), QStringLiteral("1:02:05"));
  }
};

}  // namespace pakton

PAKTON_QTEST_MAIN(pakton::ThemePackTest)
#include "ThemePackTest.moc"
