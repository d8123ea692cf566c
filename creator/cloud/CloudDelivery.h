#pragma once
// The cloud step of a creation run: the size question, the stored token or a login, the
// upload with its progress texts, a renewed token saved at once, and the log lines. The
// window answers the question and shows the login; everything else happens here.

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>

#include "creator/cloud/CloudLogin.h"
#include "creator/cloud/CloudUpload.h"
#include "passwords/SUDataProtection.h"

class QNetworkAccessManager;

namespace pakton {

class TCloudDelivery : public QObject {
  Q_OBJECT
public:
  struct TWindow {
    // The size question (Yes/No); true goes ahead.
    std::function<bool(const QString& question)> AskSize;
    // Shows the waiting dialog and opens the login address in the browser (OpenBrowser);
    // the dialog's Cancel calls the login's Cancel.
    std::function<void(TCloudLogin& login)> ShowLogin;
    char DecimalSeparator = ',';
  };
  struct TSetup {
    TCloudService Service = TCloudService::csNone;
    QString File;
    std::filesystem::path SettingsFile;  // tokens and the services' endpoints
    const TSUDataProtection* Protection = nullptr;
    QNetworkAccessManager* Network = nullptr;
    TCloudFolderNames* FolderNames = nullptr;
  };

  TCloudDelivery(TSetup setup, TWindow window, QObject* parent = nullptr);
  ~TCloudDelivery() override;

  void Start();
  void Cancel();

signals:
  void LogLine(const QString& line);
  // percent 0..100 and "Cloud: x von y übertragen".
  void Progress(int percent, const QString& label);
  void Finished(const pakton::TCloudUploadResult& result);

private:
  void Login();
  void Upload(const TCloudToken& token);
  void SaveToken(const TCloudToken& token);
  void UploadEnded(const TCloudUploadResult& result);
  void Finish(const TCloudUploadResult& result);

  TSetup FSetup;
  TWindow FWindow;
  TCloudEndpoints FEndpoints;
  std::unique_ptr<TCloudLogin> FLogin;
  std::unique_ptr<TCloudAccess> FAccess;
  std::unique_ptr<TCloudUpload> FUpload;
  bool FLoggedIn = false;
  bool FCancelled = false;
  bool FFinished = false;
};

// The size question's text, with both sizes as the wizard writes them.
QString CloudSizeQuestion(TCloudService service, uint64_t size, char decimalSeparator);
QString CloudProgressLabel(qint64 done, qint64 total, char decimalSeparator);

}  // namespace pakton
