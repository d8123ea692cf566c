#pragma once
// The upload flow of a service.

#include <memory>

#include "creator/cloud/CloudUpload.h"

namespace pakton {

std::unique_ptr<TCloudUpload> MakeCloudUpload(TCloudService service, TCloudUpload::TContext context, QString file);

}  // namespace pakton
