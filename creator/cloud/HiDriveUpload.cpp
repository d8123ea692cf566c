/*
 * Uploads a package to HiDrive below the account's "public" folder. Begin looks that folder up,
 * CreateFolder makes a new one in it, and UploadFirst creates the file with its first bytes.
 * Append adds the remaining pieces, if there are any, and goes on to Share once the offset reaches
 * the package's size.
 */
#include "creator/cloud/HiDriveUpload.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

namespace pakton {

namespace {

QString PathOf(const QByteArray& answer) { return QJsonDocument::fromJson(answer).object().value("path").toString(); }

}  // namespace

void THiDriveUpload::Begin() {
  TCall call;
  call.Method = "GET";
  call.Url = ApiUrl("/dir?path=%2F&fields=members.name,members.path,members.type");
  Send(std::move(call), [this](int, const QByteArray& answer, QNetworkReply&) {
    for (const QJsonValue member : QJsonDocument::fromJson(answer).object().value("members").toArray()) {
      const QJsonObject item = member.toObject();
      // The type is tested too, so that a plain file named "public" is not taken for the folder.
      if (item.value("name").toString() == "public" && item.value("type").toString() == "dir") {
        FPublic = item.value("path").toString();
      }
    }
    if (FPublic.isEmpty()) Fail(QStringLiteral("HiDrive hat keinen Ordner public"));
    else CreateFolder();
  });
}

void THiDriveUpload::CreateFolder() {
  const QString name = NextFolderName();
  FFolder = FPublic + "/" + name;
  emit LogLine(QStringLiteral("HiDrive erzeuge Ordner: %1 in Ordner public").arg(name));
  TCall call;
  call.Url = ApiUrl("/dir?path=" + UrlPart(FFolder));
  // A taken name comes back to the handler as 409, which tries the next name; without this entry
  // the base class would end the upload.
  call.Accepted = {409};
  Send(std::move(call), [this](int status, const QByteArray&, QNetworkReply&) {
    if (status == 409) CreateFolder();
    else UploadFirst();
  });
}

void THiDriveUpload::UploadFirst() {
  // A small package goes out whole here, so Append finds the offset at the end and shares at once.
  const qint64 length = UsesSession() ? PieceLength(0) : FileSize();
  const std::optional<QByteArray> bytes = ReadPiece(0, length);
  if (!bytes) return;
  TCall call;
  call.Url = UploadUrl("/file?dir=" + UrlPart(FFolder) + "&name=" + UrlPart(FileName()));
  call.Headers = {{"Content-Type", "application/octet-stream"}};
  call.Body = *bytes;
  call.ProgressBase = 0;
  Send(std::move(call), [this, length](int, const QByteArray& answer, QNetworkReply&) {
    // FFile here is the path HiDrive reports for the stored file, not the local file the base
    // class reads; the later calls address the file by it.
    FFile = PathOf(answer);
    if (FFile.isEmpty()) Fail(QStringLiteral("HiDrive nannte die hochgeladene Datei nicht"));
    else Append(length);
  });
}

void THiDriveUpload::Append(qint64 offset) {
  if (offset >= FileSize()) {
    Share();
    return;
  }
  // A 20 MiB package in 8 MiB pieces has 8 MiB from the first call, then gets 8 MiB at offset 8
  // and 4 MiB at offset 16. The check above keeps this length above zero.
  const qint64 length = PieceLength(offset);
  const std::optional<QByteArray> bytes = ReadPiece(offset, length);
  if (!bytes) return;
  TCall call;
  call.Method = "PATCH";
  call.Url = UploadUrl("/file?path=" + UrlPart(FFile) + "&offset=" + QString::number(offset));
  call.Headers = {{"Content-Type", "application/octet-stream"}};
  call.Body = *bytes;
  call.ProgressBase = offset;
  Send(std::move(call), [this, offset, length](int, const QByteArray&, QNetworkReply&) { Append(offset + length); });
}

void THiDriveUpload::Share() {
  TCall call;
  call.Url = ApiUrl("/sharelink?path=" + UrlPart(FFile) + "&type=file");
  Send(std::move(call), [this](int, const QByteArray& answer, QNetworkReply&) {
    // The link is in the "uri" field, and Succeed checks it before the upload ends as done.
    Succeed(QJsonDocument::fromJson(answer).object().value("uri").toString());
  });
}

}  // namespace pakton
