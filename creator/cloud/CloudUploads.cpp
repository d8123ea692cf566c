/*
 * Picks the upload class that matches a service and hands it the context and the package's path,
 * leaving the caller to own the upload and start it.
 */
#include "creator/cloud/CloudUploads.h"

#include "creator/cloud/DropboxUpload.h"
#include "creator/cloud/GoogleDriveUpload.h"
#include "creator/cloud/HiDriveUpload.h"
#include "creator/cloud/OneDriveUpload.h"

namespace pakton {

std::unique_ptr<TCloudUpload> MakeCloudUpload(TCloudService service, TCloudUpload::TContext context, QString file) {
  switch (service) {
    case TCloudService::csDropbox: return std::make_unique<TDropboxUpload>(std::move(context), std::move(file));
    case TCloudService::csGoogleDrive: return std::make_unique<TGoogleDriveUpload>(std::move(context), std::move(file));
    case TCloudService::csOneDrive: return std::make_unique<TOneDriveUpload>(std::move(context), std::move(file));
    case TCloudService::csHiDrive: return std::make_unique<THiDriveUpload>(std::move(context), std::move(file));
    case TCloudService::csNone: break;
  }
  // Reached for csNone, which has no upload flow, so a caller must check for null before using the
  // result.
  return nullptr;
}

}  // namespace pakton
