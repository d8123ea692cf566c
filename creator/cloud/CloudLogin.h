#pragma once
// The interactive login to a service: OAuth 2.0 authorisation code with PKCE (S256). The
// user's browser opens the service's page; the answer comes back to a handler listening on
// 127.0.0.1 only, so no other machine can hand the program a code. The login ends once,
// with a token or without one (refused, failed, or cancelled), and changes nothing else.

#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

#include "creator/cloud/CloudEndpoints.h"
#include "creator/cloud/CloudRules.h"
#include "creator/cloud/CloudTokens.h"

class QNetworkAccessManager;
class QOAuth2AuthorizationCodeFlow;
class QOAuthHttpServerReplyHandler;

namespace pakton {

class TCloudLogin : public QObject {
  Q_OBJECT
public:
  TCloudLogin(TCloudService service, TCloudEndpoints endpoints, QNetworkAccessManager& network,
              QObject* parent = nullptr);
  ~TCloudLogin() override;

  // Listens for the answer and asks for the browser; ends at once when it cannot listen.
  void Start();
  void Cancel();
  TCloudService Service() const { return FService; }
  // The port the answer is awaited on, once started.
  quint16 RedirectPort() const;

signals:
  // The address the user's browser must open.
  void OpenBrowser(const QUrl& address);
  void Finished(const std::optional<pakton::TCloudToken>& token, const QString& reason);

private:
  void AddParameters(int stage, QMultiMap<QString, QVariant>* parameters) const;
  void Finish(std::optional<TCloudToken> token, const QString& reason);

  TCloudService FService;
  TCloudEndpoints FEndpoints;
  TPkcePair FPkce;
  QOAuth2AuthorizationCodeFlow* FFlow = nullptr;
  QOAuthHttpServerReplyHandler* FHandler = nullptr;
  bool FFinished = false;
};

}  // namespace pakton
