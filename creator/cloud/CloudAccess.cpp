/*
 * Holds one service's token and trades its refresh token for a new one at the token endpoint.
 * Refresh posts the form, TokenFromAnswer reads the reply, and success replaces FToken, emits
 * TokenChanged and then runs the callback. The network manager is borrowed and must outlive the
 * object.
 */
#include "creator/cloud/CloudAccess.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

namespace pakton {

TCloudAccess::TCloudAccess(TCloudEndpoints endpoints, TCloudToken token, QNetworkAccessManager& network,
                           QObject* parent)
    : QObject(parent), FEndpoints(std::move(endpoints)), FToken(std::move(token)), FNetwork(network) {}

// Unparsable JSON gives an empty object and so no token. With now 1000 and expires_in 3600,
// Expires becomes 4600; a missing, zero or non-numeric lifetime gives 0, meaning no known expiry.
std::optional<TCloudToken> TokenFromAnswer(const QByteArray& json, const TCloudToken& previous, int64_t now) {
  const QJsonObject answer = QJsonDocument::fromJson(json).object();
  const QString access = answer.value("access_token").toString();
  if (access.isEmpty()) return std::nullopt;
  TCloudToken token;
  token.AccessToken = access.toStdString();
  const QString refresh = answer.value("refresh_token").toString();
  token.RefreshToken = refresh.isEmpty() ? previous.RefreshToken : refresh.toStdString();
  const int64_t lifetime = answer.value("expires_in").toInteger();
  token.Expires = lifetime > 0 ? now + lifetime : 0;
  return token;
}

void TCloudAccess::Refresh(std::function<void(bool)> done) {
  if (FToken.RefreshToken.empty()) {
    // This answer comes before Refresh returns, whereas the others arrive later from the event
    // loop.
    done(false);
    return;
  }
  QUrlQuery form;
  form.addQueryItem("grant_type", "refresh_token");
  form.addQueryItem("refresh_token", QString::fromStdString(FToken.RefreshToken));
  form.addQueryItem("client_id", QString::fromStdString(FEndpoints.ClientId));
  if (!FEndpoints.ClientSecret.empty()) form.addQueryItem("client_secret", QString::fromStdString(FEndpoints.ClientSecret));
  QNetworkRequest request(QUrl(QString::fromStdString(FEndpoints.TokenUrl)));
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
  // A redirect is not followed, so the refresh token is posted to the configured address alone.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  QNetworkReply* reply = FNetwork.post(request, form.toString(QUrl::FullyEncoded).toUtf8());
  connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)] {
    reply->deleteLater();
    const std::optional<TCloudToken> token =
        reply->error() == QNetworkReply::NoError
            ? TokenFromAnswer(reply->readAll(), FToken, QDateTime::currentSecsSinceEpoch())
            : std::nullopt;
    if (!token) {
      done(false);
      return;
    }
    // The token is replaced and announced before done runs, so the callback already finds the new
    // one in Token().
    FToken = *token;
    emit TokenChanged(FToken);
    done(true);
  });
}

}  // namespace pakton
