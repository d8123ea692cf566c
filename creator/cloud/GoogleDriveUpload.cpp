/*
 * Uploads a package to Google Drive, where folders and files are addressed by the ids the service
 * returns rather than by path. Begin creates the folder and keeps its id, then UploadWhole sends
 * metadata and bytes together, or StartSession and PutPiece send them in turn. Both ways meet in
 * Uploaded, which keeps the file's id for Share. An answer without the id needed next ends the
 * upload as failed.
 */
#include "creator/cloud/GoogleDriveUpload.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QUuid>

namespace pakton {

namespace {

QString IdOf(const QByteArray& answer) { return QJsonDocument::fromJson(answer).object().value("id").toString(); }

}  // namespace

void TGoogleDriveUpload::Begin() {
  const QString name = NextFolderName();
  emit LogLine(QStringLiteral("GDrive erzeuge Ordner: %1").arg(name));
  TCall call;
  call.Url = ApiUrl("/files?fields=id");
  call.Headers = {{"Content-Type", "application/json; charset=UTF-8"}};
  call.Body = JsonBody({{"name", name}, {"mimeType", "application/vnd.google-apps.folder"}});
  // Drive allows several folders of the same name, so there is no retry with another name here;
  // the id tells them apart.
  Send(std::move(call), [this](int, const QByteArray& answer, QNetworkReply&) {
    FFolderId = IdOf(answer);
    if (FFolderId.isEmpty()) Fail(QStringLiteral("Google Drive legte keinen Ordner an"));
    else if (UsesSession()) StartSession();
    else UploadWhole();
  });
}

QByteArray TGoogleDriveUpload::Metadata() const {
  // The parent id puts the file into the new folder, so the folder's answer must have been read
  // before this is called.
  return JsonBody({{"name", FileName()}, {"parents", QJsonArray{FFolderId}}});
}

void TGoogleDriveUpload::UploadWhole() {
  const std::optional<QByteArray> bytes = ReadPiece(0, FileSize());
  if (!bytes) return;
  // A random boundary keeps the separator from turning up inside the package's own bytes, which
  // would split the body in the wrong place.
  const QByteArray boundary = "pakton-" + QUuid::createUuid().toByteArray(QUuid::Id128);
  TCall call;
  call.Url = UploadUrl("/files?uploadType=multipart&fields=id");
  call.Headers = {{"Content-Type", "multipart/related; boundary=" + boundary}};
  call.Body = "--" + boundary + "\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n" + Metadata() + "\r\n--" +
              boundary + "\r\nContent-Type: application/octet-stream\r\n\r\n" + *bytes + "\r\n--" + boundary + "--\r\n";
  // The body also holds the metadata and separators, so the sent count can pass the package's
  // size; Dispatch caps the reported progress.
  call.ProgressBase = 0;
  Send(std::move(call), [this](int, const QByteArray& answer, QNetworkReply&) { Uploaded(answer); });
}

void TGoogleDriveUpload::StartSession() {
  TCall call;
  call.Url = UploadUrl("/files?uploadType=resumable&fields=id");
  call.Headers = {{"Content-Type", "application/json; charset=UTF-8"},
                  {"X-Upload-Content-Type", "application/octet-stream"},
                  {"X-Upload-Content-Length", QByteArray::number(FileSize())}};
  call.Body = Metadata();
  Send(std::move(call), [this](int, const QByteArray&, QNetworkReply& reply) {
    // The session's address comes in the Location header, not in the body, and PutPiece sends each
    // piece to it.
    FSession = QUrl(QString::fromLatin1(reply.rawHeader("Location")));
    if (!FSession.isValid() || FSession.isEmpty()) Fail(QStringLiteral("Google Drive gab keine Sitzung für das Hochladen zurück"));
    else PutPiece(0);
  });
}

void TGoogleDriveUpload::PutPiece(qint64 offset) {
  // With 256 KiB pieces, a 600 KiB package goes out at offsets 0, 256 and 512 KiB, the last piece
  // being 88 KiB. The first two are answered with 308, and the answer to the last one carries the
  // file's id.
  const qint64 length = PieceLength(offset);
  const std::optional<QByteArray> bytes = ReadPiece(offset, length);
  if (!bytes) return;
  TCall call;
  call.Method = "PUT";
  call.Url = FSession;
  call.Headers = {{"Content-Range", ContentRange(offset, length)}};
  call.Body = *bytes;
  call.Accepted = {308};  // "resume incomplete": the next piece
  call.ProgressBase = offset;
  Send(std::move(call), [this, offset, length](int status, const QByteArray& answer, QNetworkReply&) {
    if (status == 308) PutPiece(offset + length);
    else Uploaded(answer);
  });
}

void TGoogleDriveUpload::Uploaded(const QByteArray& answer) {
  FFileId = IdOf(answer);
  if (FFileId.isEmpty()) Fail(QStringLiteral("Google Drive nannte die hochgeladene Datei nicht"));
  else Share();
}

void TGoogleDriveUpload::Share() {
  TCall permission;
  permission.Url = ApiUrl("/files/" + UrlPart(FFileId) + "/permissions");
  permission.Headers = {{"Content-Type", "application/json; charset=UTF-8"}};
  permission.Body = JsonBody({{"role", "reader"}, {"type", "anyone"}});
  // The link is requested after the permission has been granted, so a refused permission ends the
  // upload before a link is handed out.
  Send(std::move(permission), [this](int, const QByteArray&, QNetworkReply&) {
    TCall link;
    link.Method = "GET";
    link.Url = ApiUrl("/files/" + UrlPart(FFileId) + "?fields=webContentLink");
    Send(std::move(link), [this](int, const QByteArray& answer, QNetworkReply&) {
      Succeed(QJsonDocument::fromJson(answer).object().value("webContentLink").toString());
    });
  });
}

}  // namespace pakton
