#pragma once
// The services' stand-in, a real process on 127.0.0.1 with a port of its own, and the
// application object the Qt network classes need.

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>

#include "creator/cloud/CloudEndpoints.h"

namespace pakton {

// Only a hang ends a wait early; no upload here comes near it.
constexpr int kHangBoundMs = 120'000;

inline QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "cloud_upload_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

class TStandIn {
public:
  explicit TStandIn(QStringList arguments) {
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.start("python3", QStringList{PAKTON_CLOUD_STANDIN} + arguments);
    while (!FProcess.canReadLine() && FProcess.waitForReadyRead(kHangBoundMs)) {
    }
    const QByteArray line = FProcess.readLine().trimmed();
    if (line.startsWith("PORT ")) FPort = line.mid(5).toInt();
  }
  ~TStandIn() {
    FProcess.kill();
    FProcess.waitForFinished();
  }
  int Port() const { return FPort; }
  QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(FPort); }

  QJsonDocument Control(const QString& what) const {
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(Base() + "/_control/" + what)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll());
  }

private:
  QProcess FProcess;
  int FPort = 0;
};

inline TCloudEndpoints StandInEndpoints(TCloudService service, const TStandIn& standIn) {
  TCloudEndpoints e = DefaultCloudEndpoints(service);
  const std::string base = standIn.Base().toStdString();
  struct TPaths {
    const char* Api;
    const char* Upload;
  };
  const TPaths paths = service == TCloudService::csDropbox      ? TPaths{"/dropbox/api", "/dropbox/content"}
                       : service == TCloudService::csGoogleDrive ? TPaths{"/gdrive/api", "/gdrive/upload"}
                       : service == TCloudService::csOneDrive    ? TPaths{"/onedrive/api", "/onedrive/api"}
                                                                 : TPaths{"/hidrive/api", "/hidrive/api"};
  e.ApiUrl = base + paths.Api;
  e.UploadUrl = base + paths.Upload;
  e.TokenUrl = base + "/token";
  e.AuthorizeUrl = base + "/authorize";
  e.ClientId = "pakton-test";
  // Small pieces, so a package of a few hundred KiB goes up in a session.
  e.SingleRequestLimit = 128 * 1024;
  e.ChunkSize = 320 * 1024 / 4;
  // Short, so a stalled answer ends soon; still far beyond any answer of the stand-in.
  e.StallSeconds = 5;
  return e;
}

}  // namespace pakton
