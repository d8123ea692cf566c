#pragma once
// The access token an upload sends, and its renewal with the refresh token when the
// service calls it stale. A renewed token is handed out at once so it can be saved.

#include <QObject>
#include <QString>
#include <functional>

#include "creator/cloud/CloudEndpoints.h"
#include "creator/cloud/CloudTokens.h"

class QNetworkAccessManager;

namespace pakton {

class TCloudAccess : public QObject {
  Q_OBJECT
public:
  TCloudAccess(TCloudEndpoints endpoints, TCloudToken token, QNetworkAccessManager& network,
               QObject* parent = nullptr);

  const TCloudToken& Token() const { return FToken; }
  // done(true) once a new token is in place; done(false) when there is no refresh token or
  // the service refuses it (the user must log in again).
  void Refresh(std::function<void(bool)> done);

signals:
  void TokenChanged(const pakton::TCloudToken& token);

private:
  TCloudEndpoints FEndpoints;
  TCloudToken FToken;
  QNetworkAccessManager& FNetwork;
};

// A token answer of an OAuth token endpoint; keeps the old refresh token when the answer
// brings none. Nothing when the answer has no access token.
std::optional<TCloudToken> TokenFromAnswer(const QByteArray& json, const TCloudToken& previous, int64_t now);

}  // namespace pakton
