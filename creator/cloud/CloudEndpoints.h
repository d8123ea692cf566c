#pragma once
// Where each service is reached and who the program is to it. Every value is a setting of
// the wizard's settings file (section "<token section>App", e.g. "DropboxApp"); missing keys
// take the provider's documented addresses. There is no built-in client id or secret: the
// maker of a build registers the program with each service and writes its values there.

#include <cstdint>
#include <string>

#include "creator/cloud/CloudRules.h"
#include "platform/IniFile.h"

namespace pakton {

struct TCloudEndpoints {
  std::string AuthorizeUrl;
  std::string TokenUrl;
  std::string ApiUrl;      // metadata calls: folders, sharing
  std::string UploadUrl;   // file contents
  std::string Scope;       // the least the upload needs
  std::string ClientId;
  std::string ClientSecret;
  int RedirectPort = 0;    // on 127.0.0.1; 0 lets the system choose
  uint64_t SingleRequestLimit = 0;  // larger files go up in a session, piece by piece
  uint64_t ChunkSize = 0;
  int StallSeconds = 120;  // a request that moves no byte for this long ends the upload

  bool operator==(const TCloudEndpoints&) const = default;
};

TCloudEndpoints DefaultCloudEndpoints(TCloudService service);
std::string CloudEndpointSection(TCloudService service);
TCloudEndpoints ReadCloudEndpoints(const TIniFile& ini, TCloudService service);

// Why no login can start: no client id is set for the service. Empty when one is.
std::string MissingClientIdText(TCloudService service, const TCloudEndpoints& endpoints);

}  // namespace pakton
