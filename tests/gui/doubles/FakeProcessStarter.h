#pragma once
// Started programs for tests: nothing runs; the test sees what would have been started and
// ends each program with the exit code it chooses.

#include <memory>
#include <vector>

#include "gui/Processes.h"

namespace pakton::test {

class TFakeProcess final : public TStartedProcess {
public:
  QString Program;
  QStringList Arguments;
  bool Terminated = false;

  bool Running() const override { return FRunning; }
  void Terminate() override {
    Terminated = true;
    End(-1);
  }
  // The program ends with exitCode; its OnFinished runs now.
  void End(int exitCode) {
    if (!FRunning) return;
    FRunning = false;
    if (OnFinished) OnFinished(exitCode);
  }

private:
  bool FRunning = true;
};

class TFakeProcessStarter final : public TProcessStarter {
public:
  // Every program started, while its caller keeps it (null once the caller destroyed it).
  std::vector<std::weak_ptr<TFakeProcess>> Started;

  std::unique_ptr<TStartedProcess> Start(const QString& program, const QStringList& arguments) override;
};

}  // namespace pakton::test
