#include "creator/ElevatedRestart.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include <QProcess>
#include <QStandardPaths>

namespace pakton {

namespace {

constexpr char kAnnouncement[] = "started\n";
// pkexec's answers when the user dismissed the dialog or may not act as administrator.
constexpr int kDismissed = 126, kNotAuthorized = 127;

const QString kMissing = QStringLiteral(
    "Velmora Pakton kann nicht mit Administratorrechten neu gestartet werden, weil das Programm "
    "pkexec nicht installiert ist. Starten Sie Velmora Pakton bitte selbst als Administrator.");
const QString kRefused = QStringLiteral(
    "Der Neustart mit Administratorrechten wurde abgelehnt oder abgebrochen. Velmora Pakton läuft "
    "unverändert weiter.");
const QString kFailed = QStringLiteral(
    "Der Neustart mit Administratorrechten ist fehlgeschlagen. Velmora Pakton läuft unverändert weiter.");

}  // namespace

TElevatedRestart::TElevatedRestart(QObject* parent) : QObject(parent) {}

TElevatedRestart::~TElevatedRestart() {
  // A restart still asking for the password ends with us.
  delete FProcess;
}

void TElevatedRestart::Start(const QString& programFile, const QString& command) {
  if (FProcess) return;
  const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
  if (pkexec.isEmpty()) {
    emit Failed(kMissing);
    return;
  }
  FOutput.clear();
  FProcess = new QProcess;
  FProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  FProcess->setInputChannelMode(QProcess::ForwardedInputChannel);
  connect(FProcess, &QProcess::readyReadStandardOutput, this, &TElevatedRestart::ReadAnnouncement);
  connect(FProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) Fail(kFailed);
  });
  connect(FProcess, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
    ReadAnnouncement();  // a program that announced itself and ended at once still started
    const bool refused = status == QProcess::NormalExit && (exitCode == kDismissed || exitCode == kNotAuthorized);
    Fail(refused ? kRefused : kFailed);
  });
  FProcess->start(pkexec, {programFile, QStringLiteral("-elev=") + command});
}

void TElevatedRestart::Fail(const QString& message) {
  if (!FProcess) return;
  FProcess->deleteLater();
  FProcess = nullptr;
  emit Failed(message);
}

void TElevatedRestart::ReadAnnouncement() {
  if (!FProcess) return;
  FOutput += FProcess->readAllStandardOutput();
  if (!FOutput.contains(kAnnouncement)) return;
  // The new program must outlive this one: its process object is left behind on purpose,
  // since destroying it would end the program it started.
  FProcess->disconnect(this);
  FProcess = nullptr;
  emit Started();
}

void TElevatedRestart::AnnounceStarted() {
  // pkexec marks the programs it starts; the waiting program listens on a pipe, and after
  // the announcement nothing more goes there.
  if (!std::getenv("PKEXEC_UID") || ::isatty(STDOUT_FILENO)) return;
  [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, kAnnouncement, sizeof kAnnouncement - 1);
  const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (devNull < 0) return;
  ::dup2(devNull, STDOUT_FILENO);
  ::close(devNull);
}

}  // namespace pakton
