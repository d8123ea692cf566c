// The login through the user's browser, with a browser double that follows the
// authorisation address to the program's loopback handler, against the stand-in's
// authorisation and token endpoints (which check the PKCE verifier).

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include "CloudStandIn.h"
#include "creator/cloud/CloudLogin.h"

namespace pakton {
namespace {

struct TLoginEnd {
  bool Ended = false;
  std::optional<TCloudToken> Token;
  QString Reason;
};

// Which local addresses listen on port, from the kernel's socket tables (hex "ADDR:PORT").
QStringList ListeningAddresses(quint16 port) {
  QStringList addresses;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    QFile file(table);
    if (!file.open(QIODevice::ReadOnly)) continue;
    file.readLine();
    while (!file.atEnd()) {
      const QStringList fields = QString::fromLatin1(file.readLine()).simplified().split(' ');
      if (fields.size() < 4 || fields[3] != "0A") continue;  // LISTEN
      const QStringList local = fields[1].split(':');
      if (local.size() == 2 && local[1].toUShort(nullptr, 16) == port) addresses << local[0];
    }
  }
  return addresses;
}

class CloudLoginTest : public ::testing::TestWithParam<TCloudService> {
protected:
  void SetUp() override { App(); }

  // browse: what the browser double does with the authorisation address.
  TLoginEnd Login(const TStandIn& standIn, std::function<void(TCloudLogin&, const QUrl&)> browse,
                  const std::string& clientId = "pakton-test") {
    TLoginEnd end;
    TCloudEndpoints endpoints = StandInEndpoints(GetParam(), standIn);
    endpoints.RedirectPort = 0;
    endpoints.ClientId = clientId;
    TCloudLogin login(GetParam(), endpoints, Network);
    QEventLoop loop;
    QObject::connect(&login, &TCloudLogin::OpenBrowser, [&](const QUrl& address) { browse(login, address); });
    QObject::connect(&login, &TCloudLogin::Finished, [&](const std::optional<TCloudToken>& token, const QString& reason) {
      end = {true, token, reason};
      loop.quit();
    });
    QTimer::singleShot(kHangBoundMs, &loop, &QEventLoop::quit);
    login.Start();
    if (!end.Ended) loop.exec();
    EXPECT_TRUE(end.Ended) << "the login never ended";
    return end;
  }

  // Opens an address as a browser would, following the service's redirect.
  void Browse(const QUrl& address) {
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = Network.get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
  }

  QNetworkAccessManager Network;
};

TEST_P(CloudLoginTest, BrowserLoginGivesATokenTheServiceAccepts) {
  TStandIn standIn({});
  QStringList listeners;
  QUrlQuery asked;
  const TLoginEnd end = Login(standIn, [&](TCloudLogin& login, const QUrl& address) {
    listeners = ListeningAddresses(login.RedirectPort());
    asked = QUrlQuery(address);
    Browse(address);
  });
  ASSERT_TRUE(end.Token) << end.Reason.toStdString();
  const QJsonObject tokens = standIn.Control("tokens").object();
  EXPECT_TRUE(tokens["access"].toArray().contains(QString::fromStdString(end.Token->AccessToken)));
  EXPECT_TRUE(tokens["refresh"].toArray().contains(QString::fromStdString(end.Token->RefreshToken)));
  EXPECT_GT(end.Token->Expires, 0);

  EXPECT_EQ(asked.queryItemValue("code_challenge_method"), "S256");
  EXPECT_EQ(asked.queryItemValue("code_challenge").size(), 43);
  EXPECT_EQ(asked.queryItemValue("scope", QUrl::FullyDecoded),
            QString::fromStdString(DefaultCloudEndpoints(GetParam()).Scope));
  EXPECT_TRUE(asked.queryItemValue("redirect_uri", QUrl::FullyDecoded).startsWith("http://127.0.0.1:"));
  // The handler listens on the loopback address alone.
  EXPECT_EQ(listeners, QStringList{"0100007F"});
}

TEST_P(CloudLoginTest, ForgedOrCancelledLoginGivesNoToken) {
  TStandIn standIn({});
  // A code the service never issued, delivered with the right state: the token endpoint refuses it.
  const TLoginEnd forged = Login(standIn, [&](TCloudLogin& login, const QUrl& address) {
    const QString state = QUrlQuery(address).queryItemValue("state");
    Browse(QUrl(QStringLiteral("http://127.0.0.1:%1/?code=forged&state=%2").arg(login.RedirectPort()).arg(state)));
  });
  EXPECT_FALSE(forged.Token);
  EXPECT_FALSE(forged.Reason.isEmpty());

  quint16 port = 0;
  const TLoginEnd cancelled = Login(standIn, [&](TCloudLogin& login, const QUrl&) {
    port = login.RedirectPort();
    login.Cancel();
  });
  EXPECT_FALSE(cancelled.Token);
  EXPECT_TRUE(ListeningAddresses(port).isEmpty()) << "still listening on " << port;
}

// A build whose maker registered no client id with the service: the login says so at once
// instead of sending the user to a page that can only refuse.
TEST_P(CloudLoginTest, WithoutAClientIdNoBrowserOpens) {
  TStandIn standIn({});
  bool browsed = false;
  const TLoginEnd end = Login(standIn, [&](TCloudLogin&, const QUrl&) { browsed = true; }, "");
  EXPECT_FALSE(end.Token);
  EXPECT_FALSE(browsed);
  EXPECT_TRUE(end.Reason.contains(QString::fromStdString("[" + CloudEndpointSection(GetParam()) + "]")))
      << end.Reason.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Services, CloudLoginTest, ::testing::ValuesIn(kCloudServices),
                         [](const ::testing::TestParamInfo<TCloudService>& service) {
                           return std::string(CloudTokenSection(service.param));
                         });

}  // namespace
}  // namespace pakton
