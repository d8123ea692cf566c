/*
 * Uploads a file to OneDrive through Microsoft Graph as a chain of asynchronous calls, where each
 * step starts from the reply to the one before. Begin finds or makes the base folder, CreateFolder
 * adds a fresh folder in it, and the file then goes up whole or piece by piece before Uploaded
 * asks for the share link. The ids and the session address travel between the steps in FBaseId,
 * FFolderId and FSession, so a step must not run before its field is filled.
 */
#include "creator/cloud/OneDriveUpload.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

namespace pakton {

namespace {

constexpr const char* kBaseFolder = "Velmora Pakton";

// Malformed JSON or a missing "id" gives an empty string, which the callers treat as failure.
QString IdOf(const QByteArray& answer) { return QJsonDocument::fromJson(answer).object().value("id").toString(); }

QByteArray NewFolder(const QString& name) {
  // The empty "folder" object makes the new item a folder, and "fail" makes the service answer 409
  // for a taken name instead of renaming it.
  return JsonBody({{"name", name}, {"folder", QJsonObject{}}, {"@microsoft.graph.conflictBehavior", "fail"}});
}

}  // namespace

void TOneDriveUpload::Begin() {
  TCall call;
  call.Method = "GET";
  call.Url = ApiUrl("/me/drive/root:/" + UrlPart(kBaseFolder));
  // A missing base folder is an expected answer here, handled in the callback.
  call.Accepted = {404};
  Send(std::move(call), [this](int status, const QByteArray& answer, QNetworkReply&) {
    if (status == 404) {
      MakeBaseFolder();
      return;
    }
    FBaseId = IdOf(answer);
    CreateFolder();
  });
}

void TOneDriveUpload::MakeBaseFolder() {
  TCall call;
  call.Url = ApiUrl("/me/drive/root/children");
  call.Headers = {{"Content-Type", "application/json"}};
  call.Body = NewFolder(kBaseFolder);
  call.Accepted = {409};
  Send(std::move(call), [this](int status, const QByteArray& answer, QNetworkReply&) {
    // The flag permits one retry only. A second 409 falls through, its answer yields no id, and
    // CreateFolder ends with its message instead of looping.
    if (status == 409 && !FBaseRaced) {
      FBaseRaced = true;  // another run made it meanwhile: take it
      Begin();
      return;
    }
    FBaseId = IdOf(answer);
    CreateFolder();
  });
}

void TOneDriveUpload::CreateFolder() {
  if (FBaseId.isEmpty()) {
    Fail(QStringLiteral("OneDrive gab den Ordner %1 nicht heraus").arg(kBaseFolder));
    return;
  }
  const QString name = NextFolderName();
  emit LogLine(QStringLiteral("OneDrive erzeuge Ordner: %1 in Ordner %2").arg(name, kBaseFolder));
  TCall call;
  call.Url = ApiUrl("/me/drive/items/" + UrlPart(FBaseId) + "/children");
  call.Headers = {{"Content-Type", "application/json"}};
  call.Body = NewFolder(name);
  call.Accepted = {409};
  Send(std::move(call), [this](int status, const QByteArray& answer, QNetworkReply&) {
    // The name is taken, so the step repeats and asks NextFolderName again.
    if (status == 409) {
      CreateFolder();
      return;
    }
    // Must be stored before either upload starts, because ItemPath builds on it.
    FFolderId = IdOf(answer);
    if (FFolderId.isEmpty()) Fail(QStringLiteral("OneDrive legte keinen Ordner an"));
    else if (UsesSession()) StartSession();
    else UploadWhole();
  });
}

QString TOneDriveUpload::ItemPath() const {
  // The file is addressed by name relative to the folder's id; the closing colon ends the path so
  // that "/content" or "/createUploadSession" can follow.
  return "/me/drive/items/" + UrlPart(FFolderId) + ":/" + UrlPart(FileName()) + ":";
}

void TOneDriveUpload::UploadWhole() {
  const std::optional<QByteArray> bytes = ReadPiece(0, FileSize());
  if (!bytes) return;
  TCall call;
  call.Method = "PUT";
  call.Url = UploadUrl(ItemPath() + "/content");
  call.Headers = {{"Content-Type", "application/octet-stream"}};
  call.Body = *bytes;
  call.ProgressBase = 0;
  Send(std::move(call), [this](int, const QByteArray& answer, QNetworkReply&) { Uploaded(answer); });
}

void TOneDriveUpload::StartSession() {
  TCall call;
  call.Url = UploadUrl(ItemPath() + "/createUploadSession");
  call.Headers = {{"Content-Type", "application/json"}};
  call.Body = JsonBody({{"item", QJsonObject{{"@microsoft.graph.conflictBehavior", "rename"}}}});
  Send(std::move(call), [this](int, const QByteArray& answer, QNetworkReply&) {
    FSession = QUrl(QJsonDocument::fromJson(answer).object().value("uploadUrl").toString());
    if (FSession.isEmpty()) Fail(QStringLiteral("OneDrive gab keine Sitzung für das Hochladen zurück"));
    else PutPiece(0);
  });
}

// Sends one piece and requests the next from its reply, so pieces go up strictly in order.
void TOneDriveUpload::PutPiece(qint64 offset) {
  const qint64 length = PieceLength(offset);
  const std::optional<QByteArray> bytes = ReadPiece(offset, length);
  if (!bytes) return;
  TCall call;
  call.Method = "PUT";
  call.Url = FSession;
  call.Authorized = false;  // the session address carries its own authorisation
  call.Headers = {{"Content-Range", ContentRange(offset, length)}};
  call.Body = *bytes;
  call.ProgressBase = offset;
  Send(std::move(call), [this, offset, length](int status, const QByteArray& answer, QNetworkReply&) {
    // 202 means the session expects more bytes. A first piece of 327680 bytes makes the next start
    // at 327680; another accepted status carries the finished item.
    if (status == 202) PutPiece(offset + length);
    else Uploaded(answer);
  });
}

void TOneDriveUpload::Uploaded(const QByteArray& answer) {
  const QString id = IdOf(answer);
  if (id.isEmpty()) {
    Fail(QStringLiteral("OneDrive nannte die hochgeladene Datei nicht"));
    return;
  }
  TCall call;
  call.Url = ApiUrl("/me/drive/items/" + UrlPart(id) + "/createLink");
  call.Headers = {{"Content-Type", "application/json"}};
  call.Body = JsonBody({{"type", "view"}, {"scope", "anonymous"}});
  Send(std::move(call), [this](int, const QByteArray& link, QNetworkReply&) {
    Succeed(QJsonDocument::fromJson(link).object().value("link").toObject().value("webUrl").toString());
  });
}

}  // namespace pakton
