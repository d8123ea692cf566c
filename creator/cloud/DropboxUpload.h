#pragma once
// Dropbox: the program's app folder ("Velmora Pakton"), a new folder in it, the file in
// one request or in an upload session, and a public shared link.

#include "creator/cloud/CloudUpload.h"

namespace pakton {

class TDropboxUpload final : public TCloudUpload {
  Q_OBJECT
public:
  using TCloudUpload::TCloudUpload;

protected:
  void Begin() override;

private:
  void CreateFolder();
  void UploadWhole();
  void StartSession();
  void Append(qint64 offset);
  void FinishSession(qint64 offset);
  void Share();
  QByteArray Cursor(qint64 offset) const;
  QByteArray Commit() const;

  QString FFolderPath;
  QString FFilePath;
  QString FSessionId;
};

// The JSON of the "Dropbox-API-Arg" header, which must be ASCII: other characters as \u escapes.
QByteArray DropboxApiArg(const QJsonObject& argument);

}  // namespace pakton
