/*
 * Carries one finished package to the chosen service and reports a single result. Start asks about
 * the size, then uploads with the stored token or logs in first; a login that brings a token leads
 * on to Upload. Unlike the authorisation step it does not look at the token's expiry: the upload
 * gets a TCloudAccess for renewal and reports NeedsLogin when that is not enough. All outcomes
 * meet in Finish, which logs failures.
 */
#include "creator/cloud/CloudDelivery.h"

#include <QFileInfo>
#include <chrono>

#include "creator/FormatSize.h"
#include "creator/cloud/CloudUploads.h"

namespace pakton {

namespace {

QString SizeText(uint64_t bytes, char decimalSeparator) {
  return QString::fromStdString(FormatSize(bytes, true, decimalSeparator));
}

}  // namespace

QString CloudSizeQuestion(TCloudService service, uint64_t size, char decimalSeparator) {
  // Both texts go into one arg call, so a percent sign in the first could not be taken for a
  // placeholder.
  return QStringLiteral(
             "Die Dateigröße %1 überschreitet das Limit für den Cloud-Dienst %2! Soll das Pakton Paket dennoch in die "
             "Cloud geladen werden?")
      .arg(SizeText(size, decimalSeparator), SizeText(CloudSizeLimit(service).value_or(0), decimalSeparator));
}

QString CloudProgressLabel(qint64 done, qint64 total, char decimalSeparator) {
  return QStringLiteral("Cloud: %1 von %2 übertragen")
      .arg(SizeText(uint64_t(done), decimalSeparator), SizeText(uint64_t(total), decimalSeparator));
}

TCloudDelivery::TCloudDelivery(TSetup setup, TWindow window, QObject* parent)
    : QObject(parent), FSetup(std::move(setup)), FWindow(std::move(window)) {}

TCloudDelivery::~TCloudDelivery() = default;

void TCloudDelivery::Start() {
  // A file that does not exist has size 0 here and raises no size question.
  const uint64_t size = uint64_t(QFileInfo(FSetup.File).size());
  if (CloudAsksAboutSize(FSetup.Service, size) &&
      !FWindow.AskSize(CloudSizeQuestion(FSetup.Service, size, FWindow.DecimalSeparator))) {
    emit LogLine(QStringLiteral("Cloud-Übertragung abgebrochen. Datei zu groß"));
    Finish({TCloudUploadResult::TState::usDeclined, {}, {}});
    return;
  }
  emit LogLine(QStringLiteral("Cloud-Übertragung Pakton Paket"));
  TIniFile ini = TIniFile::Load(FSetup.SettingsFile);
  FEndpoints = ReadCloudEndpoints(ini, FSetup.Service);
  const std::optional<TCloudToken> token = TCloudTokenStore(ini, *FSetup.Protection).Read(FSetup.Service);
  if (token) Upload(*token);
  else Login();
}

void TCloudDelivery::Cancel() {
  FCancelled = true;
  // The upload is tried first because FLogin stays set after its login has ended.
  if (FUpload) FUpload->Cancel();
  else if (FLogin) FLogin->Cancel();
}

void TCloudDelivery::Login() {
  // Set for a first login as well as a repeated one, so a delivery logs in at most once and cannot
  // loop between login and upload.
  FLoggedIn = true;
  if (const std::string missing = MissingClientIdText(FSetup.Service, FEndpoints); !missing.empty()) {
    Finish({TCloudUploadResult::TState::usFailed, {}, QString::fromStdString(missing)});
    return;
  }
  FLogin = std::make_unique<TCloudLogin>(FSetup.Service, FEndpoints, *FSetup.Network);
  connect(FLogin.get(), &TCloudLogin::Finished, this,
          [this](const std::optional<TCloudToken>& token, const QString& reason) {
            // A cancelled login also arrives without a token, so the flag is tested first to
            // report a cancellation rather than a failure.
            if (FCancelled) {
              Finish({TCloudUploadResult::TState::usCancelled, {}, {}});
            } else if (!token) {
              Finish({TCloudUploadResult::TState::usFailed, {}, reason});
            } else {
              SaveToken(*token);
              Upload(*token);
            }
          });
  // The window needs the login object before Start, which may ask for the browser or fail straight
  // away.
  FWindow.ShowLogin(*FLogin);
  FLogin->Start();
}

void TCloudDelivery::Upload(const TCloudToken& token) {
  FAccess = std::make_unique<TCloudAccess>(FEndpoints, token, *FSetup.Network);
  connect(FAccess.get(), &TCloudAccess::TokenChanged, this, &TCloudDelivery::SaveToken);
  // The upload borrows FAccess. That member is declared before FUpload and is therefore destroyed
  // after it.
  TCloudUpload::TContext context{FEndpoints, FAccess.get(), FSetup.Network, FSetup.FolderNames,
                                 std::chrono::system_clock::now()};
  FUpload = MakeCloudUpload(FSetup.Service, context, FSetup.File);
  connect(FUpload.get(), &TCloudUpload::LogLine, this, &TCloudDelivery::LogLine);
  connect(FUpload.get(), &TCloudUpload::Progress, this, [this](qint64 done, qint64 total) {
    // 199 of 200 bytes gives 99, as the division rounds down. An empty total counts as complete
    // and avoids dividing by zero.
    const int percent = total > 0 ? int(done * 100 / total) : 100;
    emit Progress(percent, CloudProgressLabel(done, total, FWindow.DecimalSeparator));
  });
  connect(FUpload.get(), &TCloudUpload::Finished, this, &TCloudDelivery::UploadEnded);
  FUpload->Start();
}

void TCloudDelivery::SaveToken(const TCloudToken& token) {
  SaveCloudToken(FSetup.SettingsFile, *FSetup.Protection, FSetup.Service, token);
}

void TCloudDelivery::UploadEnded(const TCloudUploadResult& result) {
  // A token the service no longer renews: one login, then the upload again.
  if (result.NeedsLogin && !FLoggedIn && !FCancelled) {
    // The upload is still emitting Finished, so its deletion waits for the event loop. The release
    // also empties FUpload, which lets Cancel reach the new login.
    FUpload.release()->deleteLater();
    Login();
    return;
  }
  Finish(result);
}

void TCloudDelivery::Finish(const TCloudUploadResult& result) {
  if (FFinished) return;
  FFinished = true;
  if (result.State == TCloudUploadResult::TState::usFailed) {
    emit LogLine(QStringLiteral("Fehler: Übertragung in die Cloud nicht erfolgt!"));
    if (!result.Reason.isEmpty()) emit LogLine(result.Reason);
  }
  emit Finished(result);
}

}  // namespace pakton
