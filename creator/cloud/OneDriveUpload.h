#pragma once
// OneDrive: the top-level folder "Velmora Pakton" (made when missing), a new folder in it,
// the file in one request or in an upload session, and an anonymous view link.

#include "creator/cloud/CloudUpload.h"

namespace pakton {

class TOneDriveUpload final : public TCloudUpload {
  Q_OBJECT
public:
  using TCloudUpload::TCloudUpload;

protected:
  void Begin() override;
  qint64 PieceUnit() const override { return 320 * 1024; }  // upload sessions take whole 320 KiB units

private:
  void MakeBaseFolder();
  void CreateFolder();
  QString ItemPath() const;
  void UploadWhole();
  void StartSession();
  void PutPiece(qint64 offset);
  void Uploaded(const QByteArray& answer);

  QString FBaseId;
  QString FFolderId;
  QUrl FSession;
  bool FBaseRaced = false;
};

}  // namespace pakton
