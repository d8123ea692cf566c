#pragma once
// The services' tokens in the settings file, each value protected for the current user.
// A value found in plain form (written by hand or by an older program) is still read and is
// protected when the tokens are next saved; one protected under another user's or machine's
// key counts as missing, so the service asks for a login again.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "creator/cloud/CloudRules.h"
#include "passwords/SUDataProtection.h"
#include "platform/IniFile.h"

namespace pakton {

struct TCloudToken {
  std::string AccessToken;
  std::string RefreshToken;
  int64_t Expires = 0;  // seconds since 1970 (UTC); 0 when the service gave no lifetime

  bool operator==(const TCloudToken&) const = default;
};

class TCloudTokenStore {
public:
  TCloudTokenStore(TIniFile& ini, const TSUDataProtection& protection) : FIni(ini), FProtection(protection) {}

  // Nothing when the section has no usable access token.
  std::optional<TCloudToken> Read(TCloudService service) const;
  void Write(TCloudService service, const TCloudToken& token);
  void Erase(TCloudService service);
  // Rewrites every token still kept in plain form in protected form.
  void ProtectPlainValues();

private:
  std::optional<std::string> ReadValue(TCloudService service, std::string_view key) const;
  void WriteValue(TCloudService service, std::string_view key, const std::string& value);

  TIniFile& FIni;
  const TSUDataProtection& FProtection;
};

// A new or renewed token written into the settings file at once. The file is read again
// first, since the wizard may have written other keys since it was loaded.
void SaveCloudToken(const std::filesystem::path& settingsFile, const TSUDataProtection& protection,
                    TCloudService service, const TCloudToken& token);

}  // namespace pakton
