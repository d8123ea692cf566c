#pragma once
// "<Dienst> Anmeldung": shown while the user logs in to a service in the browser. It
// closes by itself when the login ends; "Abbrechen" or closing it ends the login without
// a token.

#include <QDialog>
#include <QPointer>
#include <QUrl>

#include <functional>

#include "creator/cloud/CloudLogin.h"

class QPushButton;

namespace pakton {

class TCloudLoginDialog : public QDialog {
  Q_OBJECT
public:
  // openBrowser shows an address in the user's browser.
  TCloudLoginDialog(TCloudService service, TCloudLogin& login, std::function<void(const QUrl&)> openBrowser,
                    QWidget* parent = nullptr);

protected:
  void reject() override;

private:
  void Browse(const QUrl& address);

  QPointer<TCloudLogin> FLogin;
  std::function<void(const QUrl&)> FOpenBrowser;
  QUrl FAddress;
  QPushButton* btnBrowserOeffnen;
};

}  // namespace pakton
