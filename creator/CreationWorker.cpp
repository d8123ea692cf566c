/*
 * Drives one package run through stages that alternate between a worker thread and the window's
 * thread. Start produces the package on the thread, Produced then chooses between Upload and
 * Complete, and Complete does the closing work on a second thread before Ended emits Finished. A
 * failed or cancelled stage goes straight to Ended. FInputs and FResult are shared without a lock,
 * which works because the stages follow one another; read Result() only after Finished.
 */
#include "creator/CreationWorker.h"

#include <QMetaObject>
#include <QNetworkAccessManager>

#include "creator/QrCode.h"
#include "gui/QtConvert.h"

namespace pakton {

// Lives on the run's thread; every call is posted to the worker on the window's thread.
class TCreationWorker::TReporter final : public TPackageCreationReporter {
public:
  explicit TReporter(TCreationWorker& worker) : FWorker(worker) {}

  // The lambda copies the text, because it runs later, when the caller's string may be gone.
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
      // Zero percent marks the start of a new item, so Processing goes out before the first
      // progress value.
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
    // The pointer is copied because the reporter is a local of the run and may be gone when the
    // call is delivered. Queued calls keep their order, so the reports arrive before the stage
    // that follows the run.
    TCreationWorker* worker = &FWorker;
    QMetaObject::invokeMethod(worker, [worker, call] { call(*worker); }, Qt::QueuedConnection);
  }

  TCreationWorker& FWorker;
};

TCreationWorker::TCreationWorker(QObject* parent) : QObject(parent) {}

// The flag must be set before the join, or the join would wait for the whole run. Destroying a
// joinable std::thread would end the program.
TCreationWorker::~TCreationWorker() {
  FCancel = true;
  FDelivery.reset();
  if (FThread.joinable()) FThread.join();
}

// The flag reaches the work on the thread; an upload on the window's thread has to be told
// directly.
void TCreationWorker::Cancel() {
  FCancel = true;
  if (FDelivery) FDelivery->Cancel();
}

void TCreationWorker::Start(TPackageCreationInputs inputs) {
  if (FRunning) return;
  if (FThread.joinable()) FThread.join();
  FRunning = true;
  FCancel = false;
  FInputs = std::move(inputs);
  FResult = {};
  RunOnThread([this] {
    TReporter reporter(*this);
    FResult = TPackageCreation(reporter).Produce(FInputs);
  }, &TCreationWorker::Produced);
}

// work runs on the run's thread; then follows on the window's thread once it has ended.
void TCreationWorker::RunOnThread(std::function<void()> work, void (TCreationWorker::*then)()) {
  FThread = std::thread([this, work = std::move(work), then] {
    work();
    QMetaObject::invokeMethod(
        this,
        [this, then] {
          // Joined before the next stage, which may assign a new thread to FThread; assigning over
          // a joinable one calls std::terminate.
          FThread.join();
          (this->*then)();
        },
        Qt::QueuedConnection);
  });
}

void TCreationWorker::Produced() {
  if (!FResult.Succeeded()) {
    Ended();
    return;
  }
  if (FInputs.Cloud != TCloudService::csNone) Upload();
  else Complete();
}

void TCreationWorker::Upload() {
  // Catches a cancel that came after the package was written but before the upload began.
  if (FCancel) {
    FResult.Outcome = TCreationOutcome::coCancelled;
    Ended();
    return;
  }
  if (!FNetwork) FNetwork = std::make_unique<QNetworkAccessManager>();
  TCloudDelivery::TSetup setup{FInputs.Cloud, PathToQString(FResult.Output), FCloud.SettingsFile, FCloud.Protection,
                               FNetwork.get(), &FFolderNames};
  FDelivery = std::make_unique<TCloudDelivery>(std::move(setup), FCloud.Window);
  connect(FDelivery.get(), &TCloudDelivery::LogLine, this, [this](const QString& line) {
    emit Action(line);
    emit LogLine(line);
  });
  connect(FDelivery.get(), &TCloudDelivery::Progress, this, [this](int percent, const QString& label) {
    emit Progress(percent);
    emit Action(label);
  });
  connect(FDelivery.get(), &TCloudDelivery::Finished, this, &TCreationWorker::Uploaded);
  emit Processing();
  emit Progress(0);
  FDelivery->Start();
}

void TCreationWorker::Uploaded(const TCloudUploadResult& upload) {
  // The delivery is still emitting Finished here, so it is deleted later. Clearing FDelivery first
  // also keeps Cancel from reaching it.
  FDelivery.release()->deleteLater();
  emit FileDone();
  // A cancel request wins even over an upload that has just completed, and its link is then not
  // reported.
  if (upload.State == TCloudUploadResult::TState::usCancelled || FCancel) {
    FResult.Outcome = TCreationOutcome::coCancelled;
    Ended();
    return;
  }
  // An upload that ended in another state still goes on to Complete, only without a link.
  if (upload.State == TCloudUploadResult::TState::usDone) {
    FResult.Link = upload.Link.toStdString();
    emit CloudLink(upload.Link);
    if (FInputs.SaveQrPicture) SaveQrPicture();
  }
  Complete();
}

void TCreationWorker::SaveQrPicture() {
  const std::filesystem::path file = FreeQrCodePath(FResult.Output);
  try {
    SaveQrCodePng(FResult.Link, file);
    FResult.QrFile = file;
    emit LogLine(QStringLiteral("QRCode gesichert: ") + PathToQString(file));
  } catch (const EQrCodeError& error) {
    // A missing picture is only logged; the run goes on and QrFile stays unset.
    emit LogLine(QStringLiteral("Fehler: ") + ToQString(error.what()));
  }
}

// The mail may wait a moment for the desktop's composer, so it goes to the thread too.
void TCreationWorker::Complete() {
  RunOnThread([this] {
    TReporter reporter(*this);
    TPackageCreation(reporter).Complete(FInputs, FResult);
  }, &TCreationWorker::Ended);
}

void TCreationWorker::Ended() {
  // Cleared before the signal, so that a slot on Finished may call Start again.
  FRunning = false;
  emit Finished();
}

}  // namespace pakton
