#pragma once
// A click on a service's button: a stored token that has not expired is kept, an expired one
// is renewed, and otherwise the user is told and logs in through the browser. A new token
// is saved at once; a login ended without one changes nothing.

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>

#include "creator/cloud/CloudAccess.h"
#include "creator/cloud/CloudLogin.h"
#include "passwords/SUDataProtection.h"

class QNetworkAccessManager;

namespace pakton {

// "Damit Velmora Pakton Pakete in die Cloud senden darf, ..." before every login.
extern const char* const kCloudAuthoriseNotice;

class TCloudAuthorisation : public QObject {
  Q_OBJECT
public:
  struct TWindow {
    std::function<void(const QString& notice)> Inform;
    // The login cannot start, and why.
    std::function<void(const QString& reason)> Refuse;
    // Shows the waiting dialog; it opens the browser on OpenBrowser and cancels the login.
    std::function<void(TCloudLogin& login)> ShowLogin;
  };
  struct TSetup {
    TCloudService Service = TCloudService::csNone;
    std::filesystem::path SettingsFile;
    const TSUDataProtection* Protection = nullptr;
    QNetworkAccessManager* Network = nullptr;
  };

  TCloudAuthorisation(TSetup setup, TWindow window, QObject* parent = nullptr);
  ~TCloudAuthorisation() override;

  void Start();

signals:
  void Finished(bool authorised);

private:
  void Login();
  void Finish(bool authorised);

  TSetup FSetup;
  TWindow FWindow;
  TCloudEndpoints FEndpoints;
  std::unique_ptr<TCloudAccess> FAccess;
  std::unique_ptr<TCloudLogin> FLogin;
  bool FFinished = false;
};

}  // namespace pakton
