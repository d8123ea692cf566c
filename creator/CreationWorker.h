#pragma once
// Runs a package creation on a thread of its own, so the window stays responsive; what the
// run reports arrives on the window's thread as signals. Cancel sets the flag the writer
// reads at its next announcement or file.

#include <QObject>
#include <QString>

#include <atomic>
#include <thread>

#include "creator/PackageCreation.h"

namespace pakton {

class TCreationWorker : public QObject {
  Q_OBJECT
public:
  explicit TCreationWorker(QObject* parent = nullptr);
  // A run still going is cancelled and waited for.
  ~TCreationWorker() override;

  bool Running() const { return FRunning; }
  void Start(TPackageCreationInputs inputs);
  void Cancel() { FCancel = true; }
  const TPackageCreationResult& Result() const { return FResult; }

signals:
  void Processing();
  void Action(const QString& action);
  void LogLine(const QString& line);
  void Counters(int toProcess, int processed);
  void Progress(int percent);
  void FileDone();
  // Result() holds the outcome.
  void Finished();

private:
  class TReporter;
  void Ended(TPackageCreationResult result);

  std::thread FThread;
  std::atomic<bool> FCancel = false;
  bool FRunning = false;
  TPackageCreationResult FResult;
};

}  // namespace pakton
