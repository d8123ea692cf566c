/*
 * Wraps one QProcess per object and turns its possible endings, a finish or a failed start, into a
 * single call of OnFinished. Both signal handlers lead to Finish, whose flag lets only the first
 * report through. A crash, a kill and a failed start all arrive as -1.
 */
#include "gui/Processes.h"

#include <QProcess>

namespace pakton {

TQtStartedProcess::TQtStartedProcess(const QString& program, const QStringList& arguments)
    : FProcess(std::make_unique<QProcess>()) {
  QObject::connect(FProcess.get(), &QProcess::finished, FProcess.get(),
                   [this](int exitCode, QProcess::ExitStatus status) {
                     Finish(status == QProcess::NormalExit ? exitCode : -1);
                   });
  // A failed start may be reported inside start(), before the caller has set OnFinished.
  QObject::connect(FProcess.get(), &QProcess::errorOccurred, FProcess.get(),
                   [this](QProcess::ProcessError error) {
                     if (error == QProcess::FailedToStart)
                       QMetaObject::invokeMethod(FProcess.get(), [this] { Finish(-1); }, Qt::QueuedConnection);
                   });
  FProcess->setProcessChannelMode(QProcess::ForwardedChannels);
  FProcess->start(program, arguments);
}

TQtStartedProcess::~TQtStartedProcess() {
  // Disconnecting first keeps the kill below from reaching OnFinished. A failure report still
  // queued is dropped with its context object, the QProcess.
  FProcess->disconnect();
  if (FProcess->state() != QProcess::NotRunning) {
    FProcess->kill();
    FProcess->waitForFinished();
  }
}

// A program that is still starting counts as running too.
bool TQtStartedProcess::Running() const { return FProcess->state() != QProcess::NotRunning; }

void TQtStartedProcess::Terminate() { FProcess->kill(); }

void TQtStartedProcess::Finish(int exitCode) {
  if (FFinished) return;
  FFinished = true;
  if (OnFinished) OnFinished(exitCode);
}

std::unique_ptr<TStartedProcess> TQtProcessStarter::Start(const QString& program,
                                                          const QStringList& arguments) {
  return std::make_unique<TQtStartedProcess>(program, arguments);
}

}  // namespace pakton
