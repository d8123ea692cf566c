/*
 * Supplies the addresses, scope, ports and transfer sizes for each service. ReadCloudEndpoints
 * starts from the built-in defaults and lets the service's section of the settings file override
 * them key by key. The client id and secret have no default, and MissingClientIdText turns a
 * missing id into the message that stops a login before it starts. The login, the token renewal
 * and the upload all work from the resulting struct.
 */
#include "creator/cloud/CloudEndpoints.h"

#include <algorithm>

namespace pakton {

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

}  // namespace

// For csNone the struct keeps its initial values: empty addresses and zero sizes.
TCloudEndpoints DefaultCloudEndpoints(TCloudService service) {
  TCloudEndpoints e;
  switch (service) {
    case TCloudService::csDropbox:
      e.AuthorizeUrl = "https://www.dropbox.com/oauth2/authorize";
      e.TokenUrl = "https://api.dropboxapi.com/oauth2/token";
      e.ApiUrl = "https://api.dropboxapi.com/2";
      e.UploadUrl = "https://content.dropboxapi.com/2";
      e.Scope = "files.content.write sharing.write";
      // A fixed port keeps the redirect address the same from one login to the next, which matters
      // where a service compares it with a registered one.
      e.RedirectPort = 8888;
      e.SingleRequestLimit = 150 * kMiB;
      e.ChunkSize = 8 * kMiB;
      break;
    case TCloudService::csGoogleDrive:
      e.AuthorizeUrl = "https://accounts.google.com/o/oauth2/v2/auth";
      e.TokenUrl = "https://oauth2.googleapis.com/token";
      e.ApiUrl = "https://www.googleapis.com/drive/v3";
      e.UploadUrl = "https://www.googleapis.com/upload/drive/v3";
      e.Scope = "https://www.googleapis.com/auth/drive.file";
      e.RedirectPort = 8889;
      e.SingleRequestLimit = 5 * kMiB;
      e.ChunkSize = 8 * kMiB;  // a multiple of 256 KiB, as resumable uploads require
      break;
    case TCloudService::csOneDrive:
      e.AuthorizeUrl = "https://login.microsoftonline.com/common/oauth2/v2.0/authorize";
      e.TokenUrl = "https://login.microsoftonline.com/common/oauth2/v2.0/token";
      e.ApiUrl = "https://graph.microsoft.com/v1.0";
      e.UploadUrl = "https://graph.microsoft.com/v1.0";
      // offline_access makes the service issue a refresh token; Dropbox and Google Drive are asked
      // for theirs by a parameter in TCloudLogin. RedirectPort stays 0, so the system picks a free
      // port.
      e.Scope = "Files.ReadWrite offline_access";
      e.SingleRequestLimit = 4 * kMiB;
      // 10 MiB is 32 pieces of 320 KiB, so a new value has to keep to that step.
      e.ChunkSize = 10 * kMiB;  // a multiple of 320 KiB, as upload sessions require
      break;
    case TCloudService::csHiDrive:
      e.AuthorizeUrl = "https://my.hidrive.com/client/authorize";
      e.TokenUrl = "https://my.hidrive.com/oauth2/token";
      e.ApiUrl = "https://api.hidrive.strato.com/2.1";
      e.UploadUrl = "https://api.hidrive.strato.com/2.1";
      e.Scope = "user,rw";
      e.SingleRequestLimit = 64 * kMiB;
      e.ChunkSize = 16 * kMiB;
      break;
    case TCloudService::csNone: break;
  }
  return e;
}

// The token section plus "App": Google Drive's tokens are under "GDrive" and its endpoints under
// "GDriveApp". Renaming a token section therefore moves both.
std::string CloudEndpointSection(TCloudService service) { return std::string(CloudTokenSection(service)) + "App"; }

std::string MissingClientIdText(TCloudService service, const TCloudEndpoints& endpoints) {
  if (!endpoints.ClientId.empty()) return {};
  return "Für " + std::string(CloudServiceName(service)) +
         " ist keine Client-ID eingetragen (Einstellungsdatei, Abschnitt [" + CloudEndpointSection(service) + "])";
}

TCloudEndpoints ReadCloudEndpoints(const TIniFile& ini, TCloudService service) {
  TCloudEndpoints e = DefaultCloudEndpoints(service);
  const std::string section = CloudEndpointSection(service);
  e.AuthorizeUrl = ini.ReadString(section, "AuthorizeUrl", e.AuthorizeUrl);
  e.TokenUrl = ini.ReadString(section, "TokenUrl", e.TokenUrl);
  e.ApiUrl = ini.ReadString(section, "ApiUrl", e.ApiUrl);
  e.UploadUrl = ini.ReadString(section, "UploadUrl", e.UploadUrl);
  e.Scope = ini.ReadString(section, "Scope", e.Scope);
  e.ClientId = ini.ReadString(section, "ClientId");
  e.ClientSecret = ini.ReadString(section, "ClientSecret");
  e.RedirectPort = ini.ReadInteger(section, "RedirectPort", e.RedirectPort);
  // Zero or a negative setting becomes one second, so the stall time stays positive.
  e.StallSeconds = std::max(1, ini.ReadInteger(section, "StallSeconds", e.StallSeconds));
  // The defaults pass through int; the largest, 150 MiB or 157286400, fits easily.
  const int single = ini.ReadInteger(section, "SingleRequestLimit", int(e.SingleRequestLimit));
  const int chunk = ini.ReadInteger(section, "ChunkSize", int(e.ChunkSize));
  // Pieces must be positive; a limit below one piece would make every upload a session.
  if (chunk > 0) e.ChunkSize = uint64_t(chunk);
  // Zero and negative settings leave the service's default in place, as for the piece size.
  if (single > 0) e.SingleRequestLimit = uint64_t(single);
  return e;
}

}  // namespace pakton
