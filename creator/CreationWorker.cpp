#include "creator/CreationWorker.h"

#include <QMetaObject>

#include "gui/QtConvert.h"

namespace pakton {

// Lives on the run's thread; every call is posted to the worker on the window's thread.
class TCreationWorker::TReporter final : public TPackageCreationReporter {
public:
  explicit TReporter(TCreationWorker& worker) : FWorker(worker) {}

  void Log(const std::string& line) override {
    Post([line](TCreationWorker& worker) {
      emit worker.Action(ToQString(line));
      emit worker.LogLine(ToQString(line));
    });
  }
  void Step(const std::string& line) override { Log(line); }
  void FileCounts(int toProcess, int processed) override {
    Post([toProcess, processed](TCreationWorker& worker) { emit worker.Counters(toProcess, processed); });
  }
  void Progress(int percent) override {
    Post([percent](TCreationWorker& worker) {
      if (percent == 0) emit worker.Processing();
      emit worker.Progress(percent);
    });
  }
  void ShowError(const std::string& text) override {
    Post([text](TCreationWorker& worker) { emit worker.LogLine(ToQString(text)); });
  }
  void Done() override {
    Post([](TCreationWorker& worker) { emit worker.FileDone(); });
  }
  bool CancelRequested() const override { return FWorker.FCancel; }

private:
  template <class F>
  void Post(F call) {
    TCreationWorker* worker = &FWorker;
    QMetaObject::invokeMethod(worker, [worker, call] { call(*worker); }, Qt::QueuedConnection);
  }

  TCreationWorker& FWorker;
};

TCreationWorker::TCreationWorker(QObject* parent) : QObject(parent) {}

TCreationWorker::~TCreationWorker() {
  FCancel = true;
  if (FThread.joinable()) FThread.join();
}

void TCreationWorker::Start(TPackageCreationInputs inputs) {
  if (FRunning) return;
  if (FThread.joinable()) FThread.join();
  FRunning = true;
  FCancel = false;
  FThread = std::thread([this, inputs = std::move(inputs)] {
    TReporter reporter(*this);
    TPackageCreationResult result = TPackageCreation(reporter).Run(inputs);
    QMetaObject::invokeMethod(this, [this, result] { Ended(result); }, Qt::QueuedConnection);
  });
}

void TCreationWorker::Ended(TPackageCreationResult result) {
  FThread.join();
  FRunning = false;
  FResult = std::move(result);
  emit Finished();
}

}  // namespace pakton
