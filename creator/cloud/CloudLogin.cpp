/*
 * Runs one browser login with Qt's authorisation code flow and turns its outcome into a single
 * Finished signal. The constructor configures the flow and connects its signals; Start then opens
 * the local listener and calls grant, which leads to OpenBrowser. Success, refusal, network errors
 * and Cancel all end in Finish, where the first one wins. Receivers must be connected before
 * Start, because it can finish before returning.
 */
#include "creator/cloud/CloudLogin.h"

#include <QDateTime>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>

namespace pakton {

TCloudLogin::TCloudLogin(TCloudService service, TCloudEndpoints endpoints, QNetworkAccessManager& network,
                         QObject* parent)
    : QObject(parent),
      FService(service),
      FEndpoints(std::move(endpoints)),
      FPkce(NewPkcePair()),
      FFlow(new QOAuth2AuthorizationCodeFlow(&network, this)) {
  FFlow->setAuthorizationUrl(QUrl(QString::fromStdString(FEndpoints.AuthorizeUrl)));
  FFlow->setAccessTokenUrl(QUrl(QString::fromStdString(FEndpoints.TokenUrl)));
  FFlow->setClientIdentifier(QString::fromStdString(FEndpoints.ClientId));
  if (!FEndpoints.ClientSecret.empty()) {
    FFlow->setClientIdentifierSharedKey(QString::fromStdString(FEndpoints.ClientSecret));
  }
  FFlow->setScope(QString::fromStdString(FEndpoints.Scope));
  // Qt calls this before each stage's request, which is where the PKCE and offline parameters are
  // added.
  FFlow->setModifyParametersFunction([this](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant>* parameters) {
    AddParameters(int(stage), parameters);
  });
  connect(FFlow, &QAbstractOAuth::authorizeWithBrowser, this, &TCloudLogin::OpenBrowser);
  connect(FFlow, &QAbstractOAuth::granted, this, [this] {
    TCloudToken token;
    token.AccessToken = FFlow->token().toStdString();
    token.RefreshToken = FFlow->refreshToken().toStdString();
    const QDateTime expires = FFlow->expirationAt();
    // Without a valid expiry time the token gets 0, which the rest of the code reads as no known
    // expiry.
    token.Expires = expires.isValid() ? expires.toSecsSinceEpoch() : 0;
    Finish(token, {});
  });
  connect(FFlow, &QAbstractOAuth::requestFailed, this,
          [this](QAbstractOAuth::Error) { Finish(std::nullopt, QStringLiteral("Die Anmeldung wurde abgelehnt")); });
  // Qt only warns when the token endpoint refuses the code; without this the login would
  // wait for good.
  connect(&network, &QNetworkAccessManager::finished, this, [this](QNetworkReply* reply) {
    // The manager is shared with other requests, so only failed replies from the token address
    // count.
    if (reply->url() == FFlow->accessTokenUrl() && reply->error() != QNetworkReply::NoError) {
      Finish(std::nullopt, QStringLiteral("Der Dienst gab kein Zugangstoken aus: %1").arg(reply->errorString()));
    }
  });
  connect(FFlow, &QAbstractOAuth2::error, this, [this](const QString& error, const QString& description, const QUrl&) {
    // The readable description is preferred; the bare error code stands in when the service sends
    // none.
    Finish(std::nullopt, description.isEmpty() ? error : description);
  });
}

TCloudLogin::~TCloudLogin() = default;

void TCloudLogin::AddParameters(int stage, QMultiMap<QString, QVariant>* parameters) const {
  switch (QAbstractOAuth::Stage(stage)) {
    case QAbstractOAuth::Stage::RequestingAuthorization:
      parameters->insert("code_challenge", QString::fromStdString(FPkce.Challenge));
      parameters->insert("code_challenge_method", "S256");
      // A refresh token, so the next upload needs no login.
      if (FService == TCloudService::csDropbox) parameters->insert("token_access_type", "offline");
      if (FService == TCloudService::csGoogleDrive) parameters->insert("access_type", "offline");
      break;
    case QAbstractOAuth::Stage::RequestingAccessToken:
      // The verifier is first sent with the code exchange, so a code caught on its way through the
      // browser is no use without it.
      parameters->insert("code_verifier", QString::fromStdString(FPkce.Verifier));
      break;
    default: break;
  }
}

void TCloudLogin::Start() {
  // Without a client id the service's page could only show an error.
  if (const std::string missing = MissingClientIdText(FService, FEndpoints); !missing.empty()) {
    Finish(std::nullopt, QString::fromStdString(missing));
    return;
  }
  // Loopback only: the answer carries the code, no other machine may deliver one. (The
  // constructor without an address would listen on every address.)
  FHandler = new QOAuthHttpServerReplyHandler(QHostAddress::LocalHost, quint16(FEndpoints.RedirectPort), this);
  // The handler starts listening in its constructor, so a port already in use shows here, before
  // the browser is opened.
  if (!FHandler->isListening()) {
    Finish(std::nullopt, QStringLiteral("Port %1 auf 127.0.0.1 ist belegt").arg(FEndpoints.RedirectPort));
    return;
  }
  FFlow->setReplyHandler(FHandler);
  FFlow->grant();
}

void TCloudLogin::Cancel() { Finish(std::nullopt, QStringLiteral("Die Anmeldung wurde abgebrochen")); }

// With a configured port of 0 this gives the one the system chose; before Start it is 0.
quint16 TCloudLogin::RedirectPort() const { return FHandler != nullptr ? FHandler->port() : 0; }

void TCloudLogin::Finish(std::optional<TCloudToken> token, const QString& reason) {
  // One refusal can arrive through several of the connected signals, and Cancel may follow a
  // success; later calls do nothing.
  if (FFinished) return;
  FFinished = true;
  // The port is freed before the signal, so a receiver can start another login on the same fixed
  // port.
  if (FHandler != nullptr) FHandler->close();
  emit Finished(token, reason);
}

}  // namespace pakton
