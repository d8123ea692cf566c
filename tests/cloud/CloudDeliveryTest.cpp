// The cloud step of a run: size question, stored, renewed and new tokens, the login, and
// what ends up in the settings file.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

#include "CloudStandIn.h"
#include "TestSupport.h"
#include "creator/cloud/CloudDelivery.h"
#include "passwords/DataProtection.h"

namespace pakton {
namespace {

// The signal handlers in Deliver fill this in while the event loop runs. Result means something
// only once Ended is true, and LastPercent starts at -1 so that a run without any progress differs
// from one that reported 0.
struct TDeliveryEnd {
  bool Ended = false;
  TCloudUploadResult Result;
  QStringList Log;
  QStringList Questions;
  int Logins = 0;
  QString LastLabel;
  int LastPercent = -1;
};

class CloudDeliveryTest : public ::testing::Test {
protected:
  void SetUp() override { App(); }

  void WriteSettings(const TStandIn& standIn, const std::string& tokenLines) {
    const TCloudEndpoints e = StandInEndpoints(TCloudService::csDropbox, standIn);
    std::string text = "[Settings]\r\nHideDelay=5\r\n[DropboxApp]\r\nClientId=" + e.ClientId + "\r\nAuthorizeUrl=" +
                       e.AuthorizeUrl + "\r\nTokenUrl=" + e.TokenUrl + "\r\nApiUrl=" + e.ApiUrl + "\r\nUploadUrl=" +
                       e.UploadUrl + "\r\nRedirectPort=0\r\nSingleRequestLimit=131072\r\nChunkSize=65536\r\n" + tokenLines;
    Dir.Write("settings.ini", text);
  }

  // Only the six bytes of text are written and resize sets the final length. Each call uses the
  // same file name, so a test has one package at a time.
  QString Package(qint64 size) {
    const QString file = QString::fromStdString((Dir / "Paket.exe").string());
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write("Pakton");
    f.resize(size);  // sparse: a size at the services' limits costs no disk space
    return file;
  }

  // login: what the login dialog does (browse to the address, or cancel).
  TDeliveryEnd Deliver(const QString& file, bool answerYes, std::function<void(TCloudLogin&, const QUrl&)> login,
                       std::function<void(TCloudDelivery&)> afterStart = {}) {
    // Everything the handlers capture by reference is local to this function, which is sound
    // because the function returns only after the loop has ended.
    TDeliveryEnd end;
    TCloudDelivery::TWindow window;
    window.AskSize = [&](const QString& question) {
      end.Questions << question;
      return answerYes;
    };
    window.ShowLogin = [&](TCloudLogin& shown) {
      ++end.Logins;
      // login is copied into the inner handler, while shown can stay a reference because the
      // signal comes from that very object.
      QObject::connect(&shown, &TCloudLogin::OpenBrowser, [&shown, login](const QUrl& address) { login(shown, address); });
    };
    TCloudDelivery delivery({TCloudService::csDropbox, file, Dir / "settings.ini", &Protection, &Network, &Names},
                            window);
    QEventLoop loop;
    QObject::connect(&delivery, &TCloudDelivery::LogLine, [&](const QString& line) { end.Log << line; });
    QObject::connect(&delivery, &TCloudDelivery::Progress, [&](int percent, const QString& label) {
      end.LastPercent = percent;
      end.LastLabel = label;
    });
    // The handlers are connected before Start, since a delivery can end inside Start and its
    // signals would otherwise be lost.
    QObject::connect(&delivery, &TCloudDelivery::Finished, [&](const TCloudUploadResult& result) {
      end.Ended = true;
      end.Result = result;
      loop.quit();
    });
    // Ends the wait if Finished never comes; Ended then stays false and the check below reports it
    // instead of the test hanging.
    QTimer::singleShot(kHangBoundMs, &loop, &QEventLoop::quit);
    delivery.Start();
    // Runs after Start but before the loop below, so a Cancel given here comes before that loop
    // handles any network answer.
    if (afterStart) afterStart(delivery);
    // quit has no effect on a loop that is not running yet. If Finished already came during Start,
    // exec would sit there until the hang bound, hence the test of Ended.
    if (!end.Ended) loop.exec();
    EXPECT_TRUE(end.Ended) << "the delivery never ended";
    return end;
  }

  // Plays the user's browser with a plain GET on the authorisation address. The reply deletes
  // itself when finished, and the request runs on the fixture's Network, which outlives the
  // delivery.
  std::function<void(TCloudLogin&, const QUrl&)> Browser() {
    return [this](TCloudLogin&, const QUrl& address) {
      QNetworkReply* reply = Network.get(QNetworkRequest(address));
      QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    };
  }

  // Reads the raw bytes without parsing them, so a secret is found wherever it stands in the file
  // and a comparison also notices changed line endings.
  std::string SettingsText() const {
    QFile f(QString::fromStdString((Dir / "settings.ini").string()));
    f.open(QIODevice::ReadOnly);
    return f.readAll().toStdString();
  }

  // Loads the file again on each call, so the answer shows what reached the disk and not what the
  // delivery holds in memory. It needs the same Protection the delivery wrote with.
  std::optional<TCloudToken> StoredToken() const {
    TIniFile ini = TIniFile::Load(Dir / "settings.ini");
    return TCloudTokenStore(ini, Protection).Read(TCloudService::csDropbox);
  }

  // Dir has to stay ahead of Protection: members are initialised in the order of declaration, and
  // the key paths are built from Dir.
  test::TTempDir Dir;
  TDataProtector Protection{TProtectionKeys{Dir / "user.key", Dir / "machine.key"}};
  QNetworkAccessManager Network;
  TCloudFolderNames Names;
};

// The limit itself already asks: 150 * 1024 * 1024 is 157286400, and one byte less passes without
// a question.
TEST_F(CloudDeliveryTest, SizeQuestionFromTheLimitOn) {
  TStandIn standIn({"--access-token", "good"});
  WriteSettings(standIn, "[Dropbox]\r\nAccessToken=good\r\n");
  const TDeliveryEnd declined = Deliver(Package(157286400), false, Browser());
  EXPECT_EQ(declined.Result.State, TCloudUploadResult::TState::usDeclined);
  EXPECT_EQ(declined.Questions,
            QStringList{"Die Dateigröße 150,00 MB überschreitet das Limit für den Cloud-Dienst 150,00 MB! Soll das "
                        "Pakton Paket dennoch in die Cloud geladen werden?"});
  EXPECT_EQ(declined.Log, QStringList{"Cloud-Übertragung abgebrochen. Datei zu groß"});
  EXPECT_TRUE(standIn.Control("log").array().isEmpty());

  // One byte less goes up without a question; cancelled at once, so nothing large moves.
  const TDeliveryEnd below = Deliver(Package(157286399), false, Browser(), [](TCloudDelivery& d) { d.Cancel(); });
  EXPECT_TRUE(below.Questions.isEmpty());
  EXPECT_EQ(below.Result.State, TCloudUploadResult::TState::usCancelled);
  // value(0) gives an empty string for an empty log, so a missing line fails the comparison
  // instead of stopping the program.
  EXPECT_EQ(below.Log.value(0), "Cloud-Übertragung Pakton Paket");
}

TEST_F(CloudDeliveryTest, StaleTokenIsRenewedWithoutLoginAndSavedProtected) {
  TStandIn standIn({"--refresh-token", "refresh-ok"});
  WriteSettings(standIn, "[Dropbox]\r\nAccessToken=stale-plain\r\nRefreshToken=refresh-ok\r\n");
  const TDeliveryEnd end = Deliver(Package(300'000), true, Browser());
  ASSERT_EQ(end.Result.State, TCloudUploadResult::TState::usDone) << end.Result.Reason.toStdString();
  EXPECT_EQ(end.Logins, 0);
  EXPECT_EQ(end.LastPercent, 100);
  // 300'000 / 1024 is 292.97 after rounding, shown with a decimal comma.
  EXPECT_EQ(end.LastLabel, "Cloud: 292,97 KB von 292,97 KB übertragen");

  const std::optional<TCloudToken> saved = StoredToken();
  ASSERT_TRUE(saved);
  EXPECT_TRUE(standIn.Control("tokens").object()["access"].toArray().contains(QString::fromStdString(saved->AccessToken)));
  // Covers the new access token, the refresh token and the old plain value. An empty token would
  // fail too, because a search for an empty string finds it at position 0.
  for (const std::string& secret : {saved->AccessToken, saved->RefreshToken, std::string("stale-plain")}) {
    EXPECT_EQ(SettingsText().find(secret), std::string::npos) << secret;
  }
  EXPECT_NE(SettingsText().find("HideDelay=5"), std::string::npos);
}

TEST_F(CloudDeliveryTest, MissingOrRevokedTokenAsksForALogin) {
  TStandIn standIn({});
  for (const std::string& tokens : {std::string(), std::string("[Dropbox]\r\nAccessToken=stale\r\nRefreshToken=revoked\r\n")}) {
    WriteSettings(standIn, tokens);
    const TDeliveryEnd end = Deliver(Package(1000), true, Browser());
    ASSERT_EQ(end.Result.State, TCloudUploadResult::TState::usDone) << end.Result.Reason.toStdString();
    EXPECT_EQ(end.Logins, 1);
    // Stops here if nothing was saved, because the next check dereferences the token.
    ASSERT_TRUE(StoredToken());
    EXPECT_TRUE(
        standIn.Control("tokens").object()["access"].toArray().contains(QString::fromStdString(StoredToken()->AccessToken)));
  }
}

TEST_F(CloudDeliveryTest, AbortedLoginChangesNothing) {
  TStandIn standIn({});
  WriteSettings(standIn, "");
  const std::string before = SettingsText();
  const TDeliveryEnd end = Deliver(Package(1000), true, [](TCloudLogin& login, const QUrl&) { login.Cancel(); });
  // A cancelled login counts as a failed upload, whereas Cancel on the delivery itself ends as
  // usCancelled.
  EXPECT_EQ(end.Result.State, TCloudUploadResult::TState::usFailed);
  EXPECT_TRUE(end.Log.contains("Fehler: Übertragung in die Cloud nicht erfolgt!"));
  EXPECT_EQ(SettingsText(), before);
}

// A build without the service's client id: the run says why, and no login window opens.
TEST_F(CloudDeliveryTest, WithoutAClientIdTheUploadFailsAtOnceWithTheReason) {
  Dir.Write("settings.ini", "[Settings]\r\nHideDelay=5\r\n");
  const TDeliveryEnd end = Deliver(Package(1000), true, Browser());
  EXPECT_EQ(end.Result.State, TCloudUploadResult::TState::usFailed);
  EXPECT_EQ(end.Logins, 0);
  EXPECT_TRUE(end.Log.contains("Fehler: Übertragung in die Cloud nicht erfolgt!"));
  // The reason has to name the settings section where the client id belongs, so the user knows
  // what to fill in.
  EXPECT_TRUE(end.Log.join('\n').contains("[DropboxApp]")) << end.Log.join('\n').toStdString();
}

}  // namespace
}  // namespace pakton
