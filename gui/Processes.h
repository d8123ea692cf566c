#pragma once
// Programs a window starts (the viewer, the editor, a signing tool) while it goes on with
// its work: the end is reported by a callback, never waited for in a nested event loop.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProcess;

namespace pakton {

class TStartedProcess {
public:
  virtual ~TStartedProcess() = default;
  // Runs once on the GUI thread when the program has ended: its exit code, or -1 when it
  // could not be started or did not end normally.
  std::function<void(int exitCode)> OnFinished;
  virtual bool Running() const = 0;
  // Ends the program at once; OnFinished still follows.
  virtual void Terminate() = 0;
};

class TProcessStarter {
public:
  virtual ~TProcessStarter() = default;
  // Destroying the result ends a program that still runs, without a call to OnFinished.
  virtual std::unique_ptr<TStartedProcess> Start(const QString& program, const QStringList& arguments) = 0;
};

class TQtStartedProcess final : public TStartedProcess {
public:
  TQtStartedProcess(const QString& program, const QStringList& arguments);
  ~TQtStartedProcess() override;
  bool Running() const override;
  void Terminate() override;

private:
  void Finish(int exitCode);

  std::unique_ptr<QProcess> FProcess;
  bool FFinished = false;
};

class TQtProcessStarter final : public TProcessStarter {
public:
  std::unique_ptr<TStartedProcess> Start(const QString& program, const QStringList& arguments) override;
};

}  // namespace pakton
