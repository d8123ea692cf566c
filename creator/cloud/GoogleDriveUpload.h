#pragma once
// Google Drive: a new top-level folder, the file in one multipart request or in a resumable
// session, readable by anyone with the link; the link is the file's download address.

#include "creator/cloud/CloudUpload.h"

namespace pakton {

class TGoogleDriveUpload final : public TCloudUpload {
  Q_OBJECT
public:
  using TCloudUpload::TCloudUpload;

protected:
  void Begin() override;
  qint64 PieceUnit() const override { return 256 * 1024; }  // resumable uploads take whole 256 KiB units

private:
  QByteArray Metadata() const;
  void UploadWhole();
  void StartSession();
  void PutPiece(qint64 offset);
  void Uploaded(const QByteArray& answer);
  void Share();

  QString FFolderId;
  QString FFileId;
  QUrl FSession;
};

}  // namespace pakton
