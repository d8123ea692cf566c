/*
 * Uploads a package to Dropbox as a chain of calls, each started from the answer to the one
 * before. CreateFolder repeats until a name is free, then the package goes up whole or through
 * StartSession, Append and FinishSession. Both ways end in Share, which asks for the link to the
 * path in FFilePath. The session id and the two paths are the state that passes between the steps.
 */
#include "creator/cloud/DropboxUpload.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace pakton {

QByteArray DropboxApiArg(const QJsonObject& argument) {
  const QString json = QString::fromUtf8(JsonBody(argument));
  QByteArray ascii;
  for (const QChar c : json) {
    if (c.unicode() < 0x80) ascii += char(c.unicode());
    else ascii += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar('0')).toLatin1();
  }
  return ascii;
}

void TDropboxUpload::Begin() {
  emit LogLine(QStringLiteral("Dropbox lade in Ordner: Velmora Pakton"));
  CreateFolder();
}

void TDropboxUpload::CreateFolder() {
  const QString name = NextFolderName();
  FFolderPath = "/" + name;
  emit LogLine(QStringLiteral("Dropbox erzeuge Ordner: %1 in Ordner Velmora Pakton").arg(name));
  TCall call;
  call.Url = ApiUrl("/files/create_folder_v2");
  call.Headers = {{"Content-Type", "application/json"}};
  // With autorename off, a taken name is answered with a conflict instead of a silently changed
  // name, so FFolderPath stays the real folder.
  call.Body = JsonBody({{"path", FFolderPath}, {"autorename", false}});
  call.Accepted = {409};
  Send(std::move(call), [this](int status, const QByteArray&, QNetworkReply&) {
    if (status == 409) {
      CreateFolder();  // a folder of that name exists: the next name
      return;
    }
    FFilePath = FFolderPath + "/" + FileName();
    if (UsesSession()) StartSession();
    else UploadWhole();
  });
}

QByteArray TDropboxUpload::Commit() const {
  // Here autorename is on, so the service may store the file under another name; the upload
  // answers are therefore read for the final path. FinishSession sends the same settings nested
  // beside its cursor.
  return DropboxApiArg({{"path", FFilePath}, {"mode", "add"}, {"autorename", true}, {"mute", true}});
}

void TDropboxUpload::UploadWhole() {
  const std::optional<QByteArray> bytes = ReadPiece(0, FileSize());
  if (!bytes) return;
  TCall call;
  call.Url = UploadUrl("/files/upload");
  call.Headers = {{"Content-Type", "application/octet-stream"}, {"Dropbox-API-Arg", Commit()}};
  call.Body = *bytes;
  call.ProgressBase = 0;
  Send(std::move(call), [this](int, const QByteArray& body, QNetworkReply&) {
    const QString stored = QJsonDocument::fromJson(body).object().value("path_display").toString();
    // The path the service reports replaces the requested one, since Share has to name the file as
    // it was stored. Without a reported path the requested one stays.
    if (!stored.isEmpty()) FFilePath = stored;
    Share();
  });
}

QByteArray TDropboxUpload::Cursor(qint64 offset) const {
  // The offset tells the service how many bytes the session already holds, and close stays false
  // because FinishSession ends the session.
  return DropboxApiArg({{"cursor", QJsonObject{{"session_id", FSessionId}, {"offset", offset}}}, {"close", false}});
}

void TDropboxUpload::StartSession() {
  const qint64 length = std::min(ChunkSize(), FileSize());
  const std::optional<QByteArray> bytes = ReadPiece(0, length);
  if (!bytes) return;
  TCall call;
  call.Url = UploadUrl("/files/upload_session/start");
  call.Headers = {{"Content-Type", "application/octet-stream"}, {"Dropbox-API-Arg", DropboxApiArg({{"close", false}})}};
  call.Body = *bytes;
  call.ProgressBase = 0;
  // The first piece travels with the start call, so the session goes on at offset length, not at
  // 0.
  Send(std::move(call), [this, length](int, const QByteArray& body, QNetworkReply&) {
    FSessionId = QJsonDocument::fromJson(body).object().value("session_id").toString();
    if (FSessionId.isEmpty()) Fail(QStringLiteral("Dropbox gab keine Sitzung für das Hochladen zurück"));
    else Append(length);
  });
}

void TDropboxUpload::Append(qint64 offset) {
  const qint64 length = std::min(ChunkSize(), FileSize() - offset);
  // The last piece goes with the finish call instead of an append. For a 20 MiB package in 8 MiB
  // pieces, start sends 0 to 8, append sends 8 to 16, and at 16 the remaining 4 MiB reach the end
  // and go to FinishSession. If the first piece was the whole package, the finish call carries no
  // bytes.
  if (offset + length >= FileSize()) {
    FinishSession(offset);
    return;
  }
  const std::optional<QByteArray> bytes = ReadPiece(offset, length);
  if (!bytes) return;
  TCall call;
  call.Url = UploadUrl("/files/upload_session/append_v2");
  call.Headers = {{"Content-Type", "application/octet-stream"}, {"Dropbox-API-Arg", Cursor(offset)}};
  call.Body = *bytes;
  call.ProgressBase = offset;
  Send(std::move(call), [this, offset, length](int, const QByteArray&, QNetworkReply&) { Append(offset + length); });
}

void TDropboxUpload::FinishSession(qint64 offset) {
  const std::optional<QByteArray> bytes = ReadPiece(offset, FileSize() - offset);
  if (!bytes) return;
  const QJsonObject cursor{{"session_id", FSessionId}, {"offset", offset}};
  const QJsonObject commit{{"path", FFilePath}, {"mode", "add"}, {"autorename", true}, {"mute", true}};
  TCall call;
  call.Url = UploadUrl("/files/upload_session/finish");
  call.Headers = {{"Content-Type", "application/octet-stream"},
                  {"Dropbox-API-Arg", DropboxApiArg({{"cursor", cursor}, {"commit", commit}})}};
  call.Body = *bytes;
  call.ProgressBase = offset;
  Send(std::move(call), [this](int, const QByteArray& body, QNetworkReply&) {
    const QString stored = QJsonDocument::fromJson(body).object().value("path_display").toString();
    if (!stored.isEmpty()) FFilePath = stored;
    Share();
  });
}

void TDropboxUpload::Share() {
  TCall call;
  call.Url = ApiUrl("/sharing/create_shared_link_with_settings");
  call.Headers = {{"Content-Type", "application/json"}};
  call.Body = JsonBody({{"path", FFilePath}, {"settings", QJsonObject{{"requested_visibility", "public"}}}});
  Send(std::move(call), [this](int, const QByteArray& body, QNetworkReply&) {
    // The link still has to pass the check in Succeed before the upload counts as done.
    Succeed(QJsonDocument::fromJson(body).object().value("url").toString());
  });
}

}  // namespace pakton
