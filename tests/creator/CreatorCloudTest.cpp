// The wizard uploads the package it made to a stand-in of the cloud service on 127.0.0.1:
// the share link on the result page with its QR code (read back by zbarimg), the link in
// the mail through a fake xdg-email, "Abbruch" during the upload, and the service button's
// login through a browser double, with the tokens kept protected in the settings file.

#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "CloudStandIn.h"
#include "WizardDriver.h"
#include "creator/cloud/CloudTokens.h"
#include "passwords/DataProtection.h"

namespace pakton {

namespace {

// The wizard's settings with the Dropbox endpoints of the stand-in and the given lines.
std::string CloudSettings(const TStandIn& standIn, const std::string& lines = {}) {
  const TCloudEndpoints e = StandInEndpoints(TCloudService::csDropbox, standIn);
  return "[DropboxApp]\nClientId=" + e.ClientId + "\nAuthorizeUrl=" + e.AuthorizeUrl + "\nTokenUrl=" + e.TokenUrl +
         "\nApiUrl=" + e.ApiUrl + "\nUploadUrl=" + e.UploadUrl + "\nRedirectPort=0\nStallSeconds=5\n" + lines;
}

QString Sha256(const fs::path& file) {
  QFile f(PathToQString(file));
  f.open(QIODevice::ReadOnly);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(&f);
  return QString::fromLatin1(hash.result().toHex());
}

bool Stored(const TStandIn& standIn, const fs::path& file) {
  const QJsonObject stored = standIn.Control("files").object();
  const QString digest = Sha256(file);
  for (const QString& path : stored.keys())
    if (stored[path].toObject()["sha256"].toString() == digest) return true;
  return false;
}

std::string ReadQrCode(const fs::path& picture) {
  const TProcessResult read = RunProcess({"zbarimg", "--raw", "-q", picture.string()});
  return read.Out;
}

bool Requested(const TStandIn& standIn, const QString& part) {
  for (const QJsonValue& request : standIn.Control("log").array())
    if (request.toObject()["path"].toString().contains(part)) return true;
  return false;
}

}  // namespace

class CreatorCloudTest : public QObject {
  Q_OBJECT

  static fs::path SettingsFile(const TWizard& wizard) {
    return wizard.Sandbox.Home / ".config/VelmoraPakton4/paktonpack.ini";
  }
  static std::optional<TCloudToken> StoredToken(const TWizard& wizard) {
    TIniFile ini = TIniFile::Load(SettingsFile(wizard));
    return TCloudTokenStore(ini, wizard.Window->Session().DataProtection()).Read(TCloudService::csDropbox);
  }
  static QDialog* LoginDialog() {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->objectName() == "dlgCloudAnmeldung" && window->isVisible()) return static_cast<QDialog*>(window);
    return nullptr;
  }

private slots:
  void thePackageGoesUpAndItsLinkReachesThePageTheQrCodeAndTheMail() {
    TStandIn standIn({"--access-token", "good"});
    QVERIFY(standIn.Port() != 0);
    // A token written by hand in plain form: used, and protected when the settings are saved.
    TWizard wizard(CloudSettings(standIn, "[Dropbox]\nAccessToken=good\n"));
    QStringList opened;
    wizard.Services.OpenLink = [&](const QString& target) { opened << target; };
    const fs::path recorded = wizard.RecordMail();
    test::TScopedEnv path("PATH", (wizard.Sandbox.Root / "bin").string() + ":" + std::getenv("PATH"));
    wizard.Mail = [&] {
      QTest::mouseClick(wizard.Find<QRadioButton>("rbCloudDropBox"), Qt::LeftButton, {}, QPoint(5, 5));
      QTest::mouseClick(wizard.Find<QCheckBox>("cbSendMail"), Qt::LeftButton, {}, QPoint(5, 5));
      QTest::mouseClick(wizard.Button("btnMailBearbeiten"), Qt::LeftButton);
      QTest::keyClicks(wizard.Find<QLineEdit>("edtAn"), QStringLiteral("anna@example.org"));
      QTest::keyClicks(wizard.Find<QLineEdit>("edtBetreff"), QStringLiteral("Paket"));
      QTest::keyClicks(wizard.Find<QPlainTextEdit>("memMailText"), QStringLiteral("Abholen unter:"));
      QTest::mouseClick(wizard.Button("btnPlatzhalterLink"), Qt::LeftButton);
      QTest::mouseClick(wizard.Button("btnPlatzhalterQR"), Qt::LeftButton);
      QTest::mouseClick(wizard.Button("btnMailOK"), Qt::LeftButton);
    };
    const fs::path target = wizard.Sandbox.Root / "ausgabe/paket.exe";
    wizard.Make(target);

    const QStringList lines = wizard.LogLines();
    QCOMPARE(lines.front(), QStringLiteral("Paketerstellung beendet"));
    QVERIFY2(lines.contains(QStringLiteral("Cloud-Übertragung Pakton Paket")), qPrintable(lines.join('\n')));
    QVERIFY(Stored(standIn, target));
    auto* field = wizard.Find<QLineEdit>("edtCloudLink");
    QVERIFY(field->isVisible());
    const QString link = field->text();
    QVERIFY2(link.startsWith(QStringLiteral("https://")), qPrintable(link));

    // The picture saved beside the package holds the link, read by a tool that did not make it.
    const fs::path picture = fs::path(target).replace_extension(".png");
    QVERIFY(lines.contains(QStringLiteral("QRCode gesichert: ") + PathToQString(picture)));
    QCOMPARE(ReadQrCode(picture), link.toStdString() + "\n");
    wizard.Picture("creator-result-cloud.png");

    // The mail carries the link in place of "%link%" and the picture instead of the package.
    QTRY_VERIFY(fs::exists(recorded) && ReadWholeFile(recorded).find("anna@example.org") != std::string::npos);
    const std::string mail = ReadWholeFile(recorded);
    QVERIFY2(mail.find("--body\nAbholen unter: " + link.toStdString() + "   \n") != std::string::npos, mail.c_str());
    QVERIFY2(mail.find("--attach\n" + picture.string() + "\n") != std::string::npos, mail.c_str());
    QVERIFY(mail.find(target.string()) == std::string::npos);

    // The link's buttons and the picture's save dialog.
    QTest::mouseClick(wizard.Button("btnZwischenablage"), Qt::LeftButton);
    QCOMPARE(wizard.Clipboard.Text(), link);
    QCOMPARE(wizard.Boxes.Shown.back().Text, QStringLiteral("Cloud-Link in die Zwischenablage kopiert!"));
    QTest::mouseClick(wizard.Button("btnBrowser"), Qt::LeftButton);
    QCOMPARE(opened, QStringList{link});
    const fs::path saved = wizard.Sandbox.Root / "qr/Cloud-QRCode-Link.png";
    fs::create_directories(saved.parent_path());
    wizard.Dialogs.Answers.push_back(PathToQString(saved));
    QTest::mouseClick(wizard.Find<QLabel>("imgQRCode"), Qt::LeftButton);
    QCOMPARE(ReadQrCode(saved), link.toStdString() + "\n");

    QVERIFY(wizard.Window->close());
    const std::string settings = ReadWholeFile(SettingsFile(wizard));
    QVERIFY2(settings.find("AccessToken=good") == std::string::npos, settings.c_str());
    QCOMPARE(StoredToken(wizard)->AccessToken, std::string("good"));
  }

  void abortDuringTheUploadEndsTheRunAsCancelled() {
    // The upload's answer stops halfway, so the run waits in the upload until "Abbruch".
    TStandIn standIn({"--access-token", "good", "--fail", "slow@/files/upload"});
    TWizard wizard(CloudSettings(standIn, "[Dropbox]\nAccessToken=good\n"));
    const fs::path recorded = wizard.RecordMail();
    test::TScopedEnv path("PATH", (wizard.Sandbox.Root / "bin").string() + ":" + std::getenv("PATH"));
    wizard.Mail = [&] {
      QTest::mouseClick(wizard.Find<QRadioButton>("rbCloudDropBox"), Qt::LeftButton, {}, QPoint(5, 5));
      QTest::mouseClick(wizard.Find<QCheckBox>("cbSendMail"), Qt::LeftButton, {}, QPoint(5, 5));
    };
    wizard.WalkTo(wizard.Sandbox.Root / "ausgabe/paket.exe", "rbBelassen",
                  [&] { wizard.TypePassword(QString::fromLatin1(kPassword)); });
    wizard.Next();
    QTRY_VERIFY_WITH_TIMEOUT(Requested(standIn, QStringLiteral("/files/upload")), kRunPatience);
    QTest::mouseClick(wizard.Button("btnBeenden"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(wizard.Button("btnWeiter")->text(), QStringLiteral("Neu Starten"), 30000);
    QCOMPARE(wizard.LogLines().front(), QStringLiteral("Paketerstellung abgebrochen"));
    QVERIFY(!wizard.Find<QLineEdit>("edtCloudLink")->isVisible());
    QVERIFY(!fs::exists(recorded));
  }

  void theServiceButtonLogsInThroughTheBrowserOnlyWhenNeeded() {
    TStandIn standIn({});
    TWizard wizard(CloudSettings(standIn));
    QNetworkAccessManager network;
    bool browse = false;
    wizard.Services.OpenLink = [&](const QString& address) {
      if (!browse) return;  // the user closes the browser
      QNetworkRequest request{QUrl(address)};
      request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
      QNetworkReply* reply = network.get(request);
      QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    };
    wizard.Drop(wizard.Sources);
    QTRY_COMPARE(wizard.Find<QListWidget>("lvFiles")->count(), wizard.Sources.size());
    wizard.Next();
    wizard.Next();
    QCOMPARE(wizard.Window->CurrentPage(), int(wsTarget));
    QPushButton* authorise = wizard.Button("btnCloudDropBox");
    QCOMPARE(authorise->toolTip(), QStringLiteral("Bitte autorisieren Sie Pakton vor der Verwendung!"));

    // A service without a client id in the settings says so and opens nothing.
    QTest::mouseClick(wizard.Button("btnCloudGoogleDrive"), Qt::LeftButton);
    QCOMPARE(wizard.Boxes.Shown.back().Icon, TBoxIcon::biError);
    QVERIFY(wizard.Boxes.Shown.back().Text.contains(QStringLiteral("[GDriveApp]")));
    QVERIFY(!LoginDialog());

    // Cancelled in the waiting dialog: nothing is stored.
    const std::string before = ReadWholeFile(SettingsFile(wizard));
    QTest::mouseClick(authorise, Qt::LeftButton);
    QCOMPARE(wizard.Boxes.Shown.back().Caption, QStringLiteral("Cloud-Autorisierung"));
    QVERIFY(wizard.Boxes.Shown.back().Text.startsWith(QStringLiteral("Damit Velmora Pakton Pakete in die Cloud")));
    QTRY_VERIFY(LoginDialog());
    QCOMPARE(LoginDialog()->windowTitle(), QStringLiteral("Dropbox Anmeldung"));
    QVERIFY(LoginDialog()->grab().save(PathToQString(test::ProgramDir().parent_path() / "screens/cloud-login.png")));
    QTest::mouseClick(LoginDialog()->findChild<QPushButton*>("btnAbbrechen"), Qt::LeftButton);
    QTRY_VERIFY(!LoginDialog());
    QCOMPARE(ReadWholeFile(SettingsFile(wizard)), before);

    // Logged in through the browser: the token is stored at once, protected.
    browse = true;
    QTest::mouseClick(authorise, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(StoredToken(wizard).has_value(), kHangBoundMs);
    QTRY_VERIFY(!LoginDialog());
    const std::string token = StoredToken(wizard)->AccessToken;
    QVERIFY(standIn.Control("tokens").object()["access"].toArray().contains(QString::fromStdString(token)));
    QVERIFY(ReadWholeFile(SettingsFile(wizard)).find(token) == std::string::npos);

    // A valid token asks for nothing; saving the other settings keeps it.
    const size_t boxes = wizard.Boxes.Shown.size();
    QTest::mouseClick(authorise, Qt::LeftButton);
    QTest::qWait(200);
    QCOMPARE(wizard.Boxes.Shown.size(), boxes);
    QVERIFY(!LoginDialog());
    QVERIFY(wizard.Window->close());
    QCOMPARE(StoredToken(wizard)->AccessToken, token);
  }
};

}  // namespace pakton

PAKTON_QTEST_MAIN(pakton::CreatorCloudTest)
#include "CreatorCloudTest.moc"
