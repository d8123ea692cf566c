#pragma once
// HiDrive: the top-level folder "public" (nothing is uploaded without it), a new folder in
// it, the file in one request and, above the single-request limit, the rest appended piece
// by piece, and a share link.

#include "creator/cloud/CloudUpload.h"

namespace pakton {

class THiDriveUpload final : public TCloudUpload {
  Q_OBJECT
public:
  using TCloudUpload::TCloudUpload;

protected:
  void Begin() override;

private:
  void CreateFolder();
  void UploadFirst();
  void Append(qint64 offset);
  void Share();

  QString FPublic;
  QString FFolder;
  QString FFile;
};

}  // namespace pakton
