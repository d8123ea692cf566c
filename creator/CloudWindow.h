#pragma once
// What the cloud uploads ask of the wizard's window: the size question, the notice before
// a login, the login dialog with the user's browser, and the service buttons' authorisation.

#include <QObject>

#include <functional>
#include <memory>

#include "creator/CreationWorker.h"
#include "creator/CreatorServices.h"
#include "creator/CreatorSession.h"
#include "creator/cloud/CloudAuthorisation.h"

class QNetworkAccessManager;
class QWidget;

namespace pakton {

class TCloudWindow : public QObject {
  Q_OBJECT
public:
  TCloudWindow(QWidget* window, TCreatorServices& services, const TCreatorSession& session);
  ~TCloudWindow() override;

  // For the creation runs' uploads.
  TCloudSetup CreationSetup();
  // A service button: a valid token is kept, a stale one renewed, otherwise a login.
  void Authorise(TCloudService service);

private:
  void ShowLogin(TCloudLogin& login);

  QWidget* FWindow;
  TCreatorServices& FServices;
  const TCreatorSession& FSession;
  std::unique_ptr<QNetworkAccessManager> FNetwork;
  std::unique_ptr<TCloudAuthorisation> FAuthorisation;
};

}  // namespace pakton
