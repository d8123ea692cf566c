/*
 * Settles whether the program may use a cloud service, without uploading anything. Start reads the
 * endpoints and the stored token from the settings file, then finishes at once, tries a renewal
 * through TCloudAccess, or falls back to Login. Both routes to a new token save it before Finish
 * reports success. Protection, Network and ShowLogin must be set, while Inform and Refuse may be
 * empty.
 */
#include "creator/cloud/CloudAuthorisation.h"

#include <QDateTime>

namespace pakton {

const char* const kCloudAuthoriseNotice =
    "Damit Velmora Pakton Pakete in die Cloud senden darf, müssen Sie das Programm im nächsten Schritt "
    "autorisieren!";

namespace {

// A token that runs out within this margin is renewed now rather than during the upload.
constexpr int64_t kExpiryMarginSeconds = 60;

// Expires 0 means no known expiry and counts as valid. With the clock at 1000, a token ending at
// 1060 is renewed and one ending at 1061 is kept.
bool Expired(const TCloudToken& token) {
  return token.Expires != 0 && token.Expires <= QDateTime::currentSecsSinceEpoch() + kExpiryMarginSeconds;
}

}  // namespace

TCloudAuthorisation::TCloudAuthorisation(TSetup setup, TWindow window, QObject* parent)
    : QObject(parent), FSetup(std::move(setup)), FWindow(std::move(window)) {}

TCloudAuthorisation::~TCloudAuthorisation() = default;

void TCloudAuthorisation::Start() {
  TIniFile ini = TIniFile::Load(FSetup.SettingsFile);
  FEndpoints = ReadCloudEndpoints(ini, FSetup.Service);
  const std::optional<TCloudToken> token = TCloudTokenStore(ini, *FSetup.Protection).Read(FSetup.Service);
  if (!token) {
    Login();
    return;
  }
  if (!Expired(*token)) {
    Finish(true);
    return;
  }
  FAccess = std::make_unique<TCloudAccess>(FEndpoints, *token, *FSetup.Network);
  connect(FAccess.get(), &TCloudAccess::TokenChanged, this, [this](const TCloudToken& renewed) {
    SaveCloudToken(FSetup.SettingsFile, *FSetup.Protection, FSetup.Service, renewed);
  });
  FAccess->Refresh([this](bool renewed) {
    if (renewed) Finish(true);
    else Login();
  });
}

void TCloudAuthorisation::Login() {
  // Checked before the notice and the dialog, so the user is not asked to authorise a login that
  // cannot start.
  if (const std::string missing = MissingClientIdText(FSetup.Service, FEndpoints); !missing.empty()) {
    if (FWindow.Refuse) FWindow.Refuse(QString::fromStdString(missing));
    Finish(false);
    return;
  }
  if (FWindow.Inform) FWindow.Inform(QString::fromUtf8(kCloudAuthoriseNotice));
  FLogin = std::make_unique<TCloudLogin>(FSetup.Service, FEndpoints, *FSetup.Network);
  connect(FLogin.get(), &TCloudLogin::Finished, this, [this](const std::optional<TCloudToken>& token, const QString&) {
    if (token) SaveCloudToken(FSetup.SettingsFile, *FSetup.Protection, FSetup.Service, *token);
    Finish(token.has_value());
  });
  FWindow.ShowLogin(*FLogin);
  FLogin->Start();
}

void TCloudAuthorisation::Finish(bool authorised) {
  // The first outcome wins, so Finished is emitted at most once per object.
  if (FFinished) return;
  FFinished = true;
  emit Finished(authorised);
}

}  // namespace pakton
