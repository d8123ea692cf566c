/*
 * Keeps each cloud service's access token, refresh token and expiry in that service's section of
 * an ini object. The two tokens are protected, Base64-encoded and marked with a prefix, while the
 * expiry stays readable text. ReadValue and WriteValue handle the marking for the rest of the
 * class, which changes just the ini object in memory. SaveCloudToken wraps this in loading and
 * saving the settings file.
 */
#include "creator/cloud/CloudTokens.h"

#include <charconv>

#include "crypto/Base64.h"

namespace pakton {

namespace {

constexpr std::string_view kAccessKey = "AccessToken";
constexpr std::string_view kRefreshKey = "RefreshToken";
constexpr std::string_view kExpiresKey = "Expires";
constexpr std::string_view kSecretKeys[] = {kAccessKey, kRefreshKey};
// Marks a protected value; anything else is a plain one.
constexpr std::string_view kProtectedPrefix = "protected:";

bool IsProtected(std::string_view value) { return value.starts_with(kProtectedPrefix); }

// The whole text must be a number that fits: "1700000000" gives that number, while "12x", an empty
// text or an overflow gives 0, the same as no known lifetime.
int64_t ParseSeconds(const std::string& text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() ? value : 0;
}

}  // namespace

std::optional<std::string> TCloudTokenStore::ReadValue(TCloudService service, std::string_view key) const {
  const std::string stored = FIni.ReadString(CloudTokenSection(service), key);
  if (!IsProtected(stored)) return stored;
  const TBytes blob = Base64DecodeToBytes(std::string_view(stored).substr(kProtectedPrefix.size()));
  try {
    const TSecretBytes plain = FProtection.Unprotect(blob);
    return std::string(reinterpret_cast<const char*>(plain.data()), plain.size());
  } catch (const ESUDataProtectionError&) {
    return std::nullopt;
  }
}

void TCloudTokenStore::WriteValue(TCloudService service, std::string_view key, const std::string& value) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(value.data());
  const TBytes blob = FProtection.Protect(std::span(bytes, value.size()), false);
  FIni.WriteString(CloudTokenSection(service), key, std::string(kProtectedPrefix) + Base64EncodeBytes(blob));
}

std::optional<TCloudToken> TCloudTokenStore::Read(TCloudService service) const {
  const std::optional<std::string> access = ReadValue(service, kAccessKey);
  // An unreadable or empty access token makes the whole token missing, whereas an unreadable
  // refresh token just becomes empty.
  if (!access || access->empty()) return std::nullopt;
  TCloudToken token;
  token.AccessToken = *access;
  token.RefreshToken = ReadValue(service, kRefreshKey).value_or("");
  token.Expires = ParseSeconds(FIni.ReadString(CloudTokenSection(service), kExpiresKey));
  return token;
}

void TCloudTokenStore::Write(TCloudService service, const TCloudToken& token) {
  WriteValue(service, kAccessKey, token.AccessToken);
  // Deleting the key keeps an earlier login's refresh token from staying beside the new access
  // token.
  if (token.RefreshToken.empty()) FIni.DeleteKey(CloudTokenSection(service), kRefreshKey);
  else WriteValue(service, kRefreshKey, token.RefreshToken);
  FIni.WriteString(CloudTokenSection(service), kExpiresKey, std::to_string(token.Expires));
}

void TCloudTokenStore::Erase(TCloudService service) { FIni.EraseSection(CloudTokenSection(service)); }

void TCloudTokenStore::ProtectPlainValues() {
  for (const TCloudService service : kCloudServices) {
    for (const std::string_view key : kSecretKeys) {
      const std::string stored = FIni.ReadString(CloudTokenSection(service), key);
      // Protecting a marked value again would make ReadValue return the inner protected text as
      // the token.
      if (!stored.empty() && !IsProtected(stored)) WriteValue(service, key, stored);
    }
  }
}

void SaveCloudToken(const std::filesystem::path& settingsFile, const TSUDataProtection& protection,
                    TCloudService service, const TCloudToken& token) {
  TIniFile ini = TIniFile::Load(settingsFile);
  TCloudTokenStore store(ini, protection);
  store.Write(service, token);
  // Converts the other services' plain tokens too, so it has to run before the save that puts all
  // changes on disk.
  store.ProtectPlainValues();
  ini.Save(settingsFile, 0600);
}

}  // namespace pakton
