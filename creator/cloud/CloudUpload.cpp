/*
 * Runs the chain of HTTP calls that makes up one upload. Start opens the package and calls Begin;
 * from there a subclass hands each request and its answer handler to Send, and OnReply calls that
 * handler, which sends the next request or ends the chain. The request under way is held in
 * FReply. Success, failure and cancelling all go through Finish, whose FFinished flag makes later
 * answers and cancels do nothing.
 */
#include "creator/cloud/CloudUpload.h"

#include <QFileInfo>
#include <algorithm>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace pakton {

namespace {

QString StatusReason(int status, const QByteArray& body, const QUrl& url) {
  QString reason = QStringLiteral("%1 antwortet mit HTTP %2").arg(url.host()).arg(status);
  const QByteArray detail = body.left(200).simplified();
  if (!detail.isEmpty()) reason += QStringLiteral(" (%1)").arg(QString::fromUtf8(detail));
  return reason;
}

}  // namespace

QByteArray JsonBody(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

QString UrlPart(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

TCloudUpload::TCloudUpload(TContext context, QString file, QObject* parent)
    : QObject(parent), FContext(std::move(context)), FPath(std::move(file)), FFile(FPath) {}

TCloudUpload::~TCloudUpload() {
  if (FReply == nullptr) return;
  // abort() emits finished at once, so the signal is cut first; otherwise OnReply would run on an
  // object being destroyed.
  FReply->disconnect(this);
  FReply->abort();
  FReply->deleteLater();
}

void TCloudUpload::Start() {
  if (FContext.Endpoints.ClientId.empty()) {
    Fail(QStringLiteral("Für den Dienst ist keine Client-ID eingestellt"));
    return;
  }
  if (!FFile.open(QIODevice::ReadOnly)) {
    Fail(QStringLiteral("%1: %2").arg(FPath, FFile.errorString()));
    return;
  }
  FSize = FFile.size();
  emit Progress(0, FSize);
  Begin();
}

void TCloudUpload::Cancel() {
  if (FFinished) return;
  FCancelled = true;
  if (FReply != nullptr) FReply->abort();  // its answer ends the upload
  else Finish({TCloudUploadResult::TState::usCancelled, {}, {}});
}

QString TCloudUpload::NextFolderName() {
  return QString::fromStdString(FContext.FolderNames->Next(FContext.Started));
}

QString TCloudUpload::FileName() const { return QFileInfo(FPath).fileName(); }

std::optional<QByteArray> TCloudUpload::ReadPiece(qint64 offset, qint64 length) {
  QByteArray piece;
  if (FFile.seek(offset)) piece = FFile.read(length);
  // A short read counts as a failure too, since the offsets and ranges sent to the service rely on
  // the exact length.
  if (piece.size() != length) {
    Fail(QStringLiteral("%1: %2").arg(FPath, FFile.errorString()));
    return std::nullopt;
  }
  return piece;
}

qint64 TCloudUpload::ChunkSize() const {
  const qint64 unit = PieceUnit();
  // With a unit of 262144, a set size of 1000000 becomes 3 * 262144 = 786432. A set size below one
  // unit rounds down to 0, and max raises it to one unit, so a piece loop still moves forward.
  return std::max(unit, qint64(FContext.Endpoints.ChunkSize) / unit * unit);
}

QByteArray TCloudUpload::ContentRange(qint64 offset, qint64 length) const {
  // The last position is inclusive: offset 0 and length 786432 of 2000000 bytes give "bytes
  // 0-786431/2000000".
  return QStringLiteral("bytes %1-%2/%3").arg(offset).arg(offset + length - 1).arg(FSize).toLatin1();
}

QUrl TCloudUpload::ApiUrl(const QString& path) const {
  return QUrl(QString::fromStdString(FContext.Endpoints.ApiUrl) + path);
}

QUrl TCloudUpload::UploadUrl(const QString& path) const {
  return QUrl(QString::fromStdString(FContext.Endpoints.UploadUrl) + path);
}

void TCloudUpload::Send(TCall call, TAnswer answer) { Dispatch(std::move(call), std::move(answer), true); }

void TCloudUpload::Dispatch(TCall call, TAnswer answer, bool mayRefresh) {
  if (FFinished) return;
  QNetworkRequest request(call.Url);
  // Redirect statuses come back as they are instead of being followed, which lets a flow handle
  // 308 itself through Accepted.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // A stalled transfer ends the upload instead of hanging the run.
  request.setTransferTimeout(FContext.Endpoints.StallSeconds * 1000);
  if (call.Authorized) {
    // The token is fetched for each dispatch, so the repeat after a renewal carries the new one.
    request.setRawHeader("Authorization", "Bearer " + QByteArray::fromStdString(FContext.Access->Token().AccessToken));
  }
  for (const auto& [name, value] : call.Headers) request.setRawHeader(name, value);
  QNetworkReply* reply = FContext.Network->sendCustomRequest(request, call.Method, call.Body);
  FReply = reply;
  if (call.ProgressBase >= 0) {
    connect(reply, &QNetworkReply::uploadProgress, this, [this, base = call.ProgressBase](qint64 sent, qint64) {
      emit Progress(std::min(base + sent, FSize), FSize);  // a body may carry more than the package
    });
  }
  // The handler keeps the whole call and its answer function, because OnReply may have to send the
  // same request again.
  connect(reply, &QNetworkReply::finished, this, [this, reply, call = std::move(call), answer = std::move(answer),
                                                  mayRefresh]() mutable {
    OnReply(reply, std::move(call), std::move(answer), mayRefresh);
  });
}

void TCloudUpload::OnReply(QNetworkReply* reply, TCall call, TAnswer answer, bool mayRefresh) {
  reply->deleteLater();
  // Cleared before any handler runs, since the handler may send the next request and store its
  // reply here.
  if (FReply == reply) FReply = nullptr;
  if (FFinished) return;
  // Checked before status and error, because an aborted reply also carries an error and would
  // otherwise end as a failure.
  if (FCancelled) {
    Finish({TCloudUploadResult::TState::usCancelled, {}, {}});
    return;
  }
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QByteArray body = reply->readAll();
  // The repeat is dispatched with mayRefresh false, so a second 401 is not renewed again and goes
  // through the status checks below.
  if (status == 401 && call.Authorized && mayRefresh) {
    FContext.Access->Refresh([this, call = std::move(call), answer = std::move(answer)](bool renewed) mutable {
      if (FFinished) return;
      if (renewed) Dispatch(std::move(call), std::move(answer), false);
      else Finish({TCloudUploadResult::TState::usFailed, {}, QStringLiteral("Die Anmeldung beim Dienst ist abgelaufen"), true});
    });
    return;
  }
  // A connection dropped after the headers leaves a status with an error.
  if (status == 0 || (status < 300 && reply->error() != QNetworkReply::NoError)) {
    Fail(reply->errorString());
    return;
  }
  if ((status < 200 || status > 299) && !call.Accepted.contains(status)) {
    Fail(StatusReason(status, body, call.Url));
    return;
  }
  answer(status, body, *reply);
}

void TCloudUpload::Fail(const QString& reason) { Finish({TCloudUploadResult::TState::usFailed, {}, reason}); }

void TCloudUpload::Succeed(const QString& link) {
  if (!IsUsableShareLink(link.toStdString())) {
    Fail(QStringLiteral("Der Dienst gab keinen https-Link zurück: %1").arg(link.left(200)));
    return;
  }
  emit Progress(FSize, FSize);
  Finish({TCloudUploadResult::TState::usDone, link, {}});
}

void TCloudUpload::Finish(TCloudUploadResult result) {
  if (FFinished) return;
  // Set before the signal, so a slot that calls Cancel from within Finished changes nothing.
  FFinished = true;
  FFile.close();
  emit Finished(result);
}

}  // namespace pakton
