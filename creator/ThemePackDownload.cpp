/*
 * Fetches one address into a file, with one transfer at a time, and reports the end through
 * Finished. Start checks the address and opens the file, Write appends body data as it arrives,
 * and Finish settles the outcome and closes the file. FError links them: once it holds a reason,
 * Write stores nothing more and Finish passes that reason on.
 */
#include "creator/ThemePackDownload.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace pakton {

namespace {

constexpr int kMaxRedirects = 5;
const QByteArray kUserAgent = QByteArrayLiteral("Velmora");

}  // namespace

TThemePackDownload::TThemePackDownload(QObject* parent)
    : QObject(parent), FNetwork(new QNetworkAccessManager(this)) {}

TThemePackDownload::~TThemePackDownload() {
  // The reply is disconnected first, because abort makes it emit finished and Finish would then
  // run in an object that is being destroyed.
  if (FReply) {
    FReply->disconnect(this);
    FReply->abort();
  }
}

bool TThemePackDownload::AllowedAddress(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme() == QLatin1String("https")) return true;
  if (url.scheme() != QLatin1String("http")) return false;
  // A host name gives a null QHostAddress, so localhost is compared as text, while a literal
  // loopback address is recognised by isLoopback.
  const QHostAddress host(url.host());
  return url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback());
}

void TThemePackDownload::Start(const QUrl& url, const QString& file) {
  if (FReply) return;
  FError.clear();
  FWritten = 0;
  FClock.start();
  // No reply exists yet, so Fail only records the reason and Finished has to be emitted here,
  // before Start returns.
  if (!AllowedAddress(url)) {
    Fail(QStringLiteral("Address not allowed: ") + url.toDisplayString());
    emit Finished(FError);
    return;
  }
  FFile = new QFile(file, this);
  if (!FFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    Fail(QStringLiteral("Cannot write ") + file);
    delete FFile;
    FFile = nullptr;
    emit Finished(FError);
    return;
  }
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
  // Under this policy a redirect waits for redirectAllowed, so the new target passes
  // AllowedAddress before it is requested.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setMaximumRedirectsAllowed(kMaxRedirects);
  FReply = FNetwork->get(request);
  connect(FReply, &QNetworkReply::redirected, this, [this](const QUrl& target) {
    if (AllowedAddress(target)) emit FReply->redirectAllowed();
    else Fail(QStringLiteral("Redirect not allowed: ") + target.toDisplayString());
  });
  connect(FReply, &QNetworkReply::readyRead, this, &TThemePackDownload::Write);
  connect(FReply, &QNetworkReply::downloadProgress, this, &TThemePackDownload::Progress);
  connect(FReply, &QNetworkReply::finished, this, &TThemePackDownload::Finish);
}

void TThemePackDownload::Cancel() { Fail(QStringLiteral("Cancelled")); }

// Keeps the first reason and stops the transfer; finished follows.
void TThemePackDownload::Fail(const QString& error) {
  if (FError.isEmpty()) FError = error;
  if (FReply) FReply->abort();
}

void TThemePackDownload::Write() {
  // Only the body of the final, successful answer counts; a page of an error stays out.
  if (!FError.isEmpty() || FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) return;
  const QByteArray bytes = FReply->readAll();
  // Counted before writing, so the block that crosses 256 << 20 = 268435456 bytes is not written
  // at all.
  FWritten += bytes.size();
  if (FWritten > kMaxSize) Fail(QStringLiteral("Download too large"));
  else if (FFile->write(bytes) != bytes.size()) Fail(QStringLiteral("Cannot write ") + FFile->fileName());
}

void TThemePackDownload::Finish() {
  QNetworkReply* reply = FReply;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (FError.isEmpty() && reply->error() == QNetworkReply::NoError) Write();
  if (FError.isEmpty() && reply->error() != QNetworkReply::NoError) FError = reply->errorString();
  // An answer without a network error can still carry another status, such as 204; Write has
  // stored nothing then.
  if (FError.isEmpty() && status != 200) FError = QStringLiteral("HTTP status %1").arg(status);
  if (!FFile->flush() && FError.isEmpty()) FError = QStringLiteral("Cannot write ") + FFile->fileName();
  FFile->close();
  delete FFile;
  FFile = nullptr;
  // Cleared before Finished goes out, so a receiver sees Running() as false and can call Start
  // again.
  FReply = nullptr;
  reply->deleteLater();
  emit Finished(FError);
}

}  // namespace pakton
