/*
 * Holds the decisions of a cloud upload that need no network: service facts, folder names, share
 * link checks and PKCE values. Facts is the one table behind the section, name and limit lookups.
 * Folder names come from the local time plus a counter kept in TCloudFolderNames. NewPkcePair
 * draws random bytes and hands them to PkcePairFromBytes, which always gives the same pair for the
 * same bytes.
 */
#include "creator/cloud/CloudRules.h"

#include <array>
#include <ctime>

#include "crypto/Base64.h"
#include "crypto/SUSHA256.h"
#include "platform/SystemRandom.h"

namespace pakton {

namespace {

struct TServiceFacts {
  std::string_view Section;
  std::string_view Name;
  std::optional<uint64_t> Limit;
};

// The views point at string literals, so they stay valid after the returned struct is gone. The
// limits serve the size question; request and piece sizes come from the endpoints.
TServiceFacts Facts(TCloudService service) {
  switch (service) {
    case TCloudService::csDropbox: return {"Dropbox", "Dropbox", 157286400};
    case TCloudService::csGoogleDrive: return {"GDrive", "Google Drive", std::nullopt};
    case TCloudService::csOneDrive: return {"OneDrive", "OneDrive", 104857600};
    case TCloudService::csHiDrive: return {"HiDrive", "HiDrive", std::nullopt};
    case TCloudService::csNone: break;
  }
  return {"", "", std::nullopt};
}

std::string TimeText(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  std::array<char, 32> text{};
  std::strftime(text.data(), text.size(), "%d_%m_%y_%H_%M_%S", &local);
  return text.data();
}

}  // namespace

std::string_view CloudTokenSection(TCloudService service) { return Facts(service).Section; }
std::string_view CloudServiceName(TCloudService service) { return Facts(service).Name; }
std::optional<uint64_t> CloudSizeLimit(TCloudService service) { return Facts(service).Limit; }

bool CloudAsksAboutSize(TCloudService service, uint64_t size) {
  const std::optional<uint64_t> limit = CloudSizeLimit(service);
  // The limit itself already asks: for Dropbox 157286400 bytes does, 157286399 does not.
  return limit && size >= *limit;
}

std::string CloudFolderName(std::chrono::system_clock::time_point now, int attempt) {
  std::string name = "Pakton_";
  name += TimeText(now);
  if (attempt > 0) {
    name += '_';
    // Attempt 0 adds nothing, attempt 1 adds "_2" and attempt 2 adds "_3".
    name += std::to_string(attempt + 1);
  }
  return name;
}

std::string TCloudFolderNames::Next(std::chrono::system_clock::time_point now) {
  const std::string base = CloudFolderName(now, 0);
  // Three calls within one second count 0, 1, 2; a new second starts again at 0. Only the latest
  // base name is remembered.
  FRepeats = base == FLastBase ? FRepeats + 1 : 0;
  FLastBase = base;
  return CloudFolderName(now, FRepeats);
}

bool IsUsableShareLink(std::string_view link) {
  constexpr std::string_view kScheme = "https://";
  if (link.size() <= kScheme.size()) return false;
  for (size_t i = 0; i < kScheme.size(); ++i) {
    const char c = link[i];
    if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != kScheme[i]) return false;
  }
  for (const char c : link) {
    // The cast keeps bytes from 0x80 up from turning negative and being refused as control
    // characters.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  }
  const std::string_view rest = link.substr(kScheme.size());
  // Without a path, query or fragment this is npos and the whole rest is the authority. An "@"
  // after the first slash is allowed.
  const size_t hostEnd = rest.find_first_of("/?#");
  const std::string_view authority = rest.substr(0, hostEnd);
  // No user name before the host: "https://bank@evil" would show one host and open another.
  return !authority.empty() && authority.find('@') == std::string_view::npos && authority.front() != ':';
}

std::string Base64Url(std::span<const uint8_t> bytes) {
  std::string text = Base64EncodeBytes(bytes);
  while (!text.empty() && text.back() == '=') text.pop_back();
  // The bytes fb ff ff encode as "+///" and become "-___", which needs no escaping in an address.
  for (char& c : text) {
    if (c == '+') c = '-';
    else if (c == '/') c = '_';
  }
  return text;
}

std::string PkceChallenge(std::string_view verifier) {
  // The digest is taken over the verifier's text, not the random bytes, since the text is what the
  // service receives and hashes.
  const TSha256Digest digest = Sha256Digest(verifier.data(), verifier.size());
  return Base64Url(digest);
}

TPkcePair PkcePairFromBytes(std::span<const uint8_t> randomBytes) {
  TPkcePair pair;
  pair.Verifier = Base64Url(randomBytes);
  pair.Challenge = PkceChallenge(pair.Verifier);
  return pair;
}

TPkcePair NewPkcePair() {
  std::array<uint8_t, 32> bytes{};
  SystemRandomBytes(bytes.data(), bytes.size());
  return PkcePairFromBytes(bytes);
}

}  // namespace pakton
