#pragma once
// Runs a package creation on a thread of its own, so the window stays responsive; what the
// run reports arrives on the window's thread as signals. Cancel sets the flag the writer
// reads at its next announcement or file. A run with a cloud upload pauses between its two
// halves for the upload, which runs on the window's thread.

#include <QObject>
#include <QString>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "creator/PackageCreation.h"
#include "creator/cloud/CloudDelivery.h"

class QNetworkAccessManager;

namespace pakton {

// What the upload needs of the program: where the tokens live, how they are protected,
// and the window's question and login dialog.
struct TCloudSetup {
  std::filesystem::path SettingsFile;
  const TSUDataProtection* Protection = nullptr;
  TCloudDelivery::TWindow Window;
};

class TCreationWorker : public QObject {
  Q_OBJECT
public:
  explicit TCreationWorker(QObject* parent = nullptr);
  // A run still going is cancelled and waited for.
  ~TCreationWorker() override;

  void UseCloud(TCloudSetup setup) { FCloud = std::move(setup); }
  bool Running() const { return FRunning; }
  void Start(TPackageCreationInputs inputs);
  void Cancel();
  const TPackageCreationResult& Result() const { return FResult; }

signals:
  void Processing();
  void Action(const QString& action);
  void LogLine(const QString& line);
  void Counters(int toProcess, int processed);
  void Progress(int percent);
  void FileDone();
  // The upload gave a usable share link.
  void CloudLink(const QString& link);
  // Result() holds the outcome.
  void Finished();

private:
  class TReporter;
  void RunOnThread(std::function<void()> work, void (TCreationWorker::*then)());
  void Produced();
  void Upload();
  void Uploaded(const TCloudUploadResult& upload);
  void SaveQrPicture();
  void Complete();
  void Ended();

  std::thread FThread;
  std::atomic<bool> FCancel = false;
  bool FRunning = false;
  TPackageCreationInputs FInputs;
  TPackageCreationResult FResult;
  TCloudSetup FCloud;
  std::unique_ptr<QNetworkAccessManager> FNetwork;
  TCloudFolderNames FFolderNames;  // two runs in one second get two folders
  std::unique_ptr<TCloudDelivery> FDelivery;
};

}  // namespace pakton
