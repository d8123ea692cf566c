#include "creator/cloud/CloudUploads.h"

#include "creator/cloud/DropboxUpload.h"

namespace pakton {

std::unique_ptr<TCloudUpload> MakeCloudUpload(TCloudService service, TCloudUpload::TContext context, QString file) {
  switch (service) {
    case TCloudService::csDropbox: return std::make_unique<TDropboxUpload>(std::move(context), std::move(file));
    case TCloudService::csGoogleDrive:
    case TCloudService::csOneDrive:
    case TCloudService::csHiDrive:
    case TCloudService::csNone: break;
  }
  return nullptr;
}

}  // namespace pakton
