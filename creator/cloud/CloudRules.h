#pragma once
// What an upload to a cloud service decides without talking to it: the services and their
// limits, the folder a run uploads into, which links may be passed on, and the PKCE pair
// that ties a login to the program that started it.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pakton {

// The job value of the cloud choice.
enum class TCloudService { csNone = 0, csDropbox = 1, csGoogleDrive = 2, csOneDrive = 3, csHiDrive = 4 };

inline constexpr TCloudService kCloudServices[] = {TCloudService::csDropbox, TCloudService::csGoogleDrive,
                                                   TCloudService::csOneDrive, TCloudService::csHiDrive};

// The settings section that keeps the service's tokens.
std::string_view CloudTokenSection(TCloudService service);
// "Dropbox", "Google Drive", ... as the login window's title and the size question name it.
std::string_view CloudServiceName(TCloudService service);

// The size from which the user is asked before uploading; none for services without one.
std::optional<uint64_t> CloudSizeLimit(TCloudService service);
bool CloudAsksAboutSize(TCloudService service, uint64_t size);

// "Pakton_dd_mm_yy_hh_nn_ss" in local time; a second name in the same second gets "_2",
// the next "_3", so two runs never share a folder. The flows ask again with a higher
// attempt when the service already has a folder of that name.
class TCloudFolderNames {
public:
  std::string Next(std::chrono::system_clock::time_point now);

private:
  std::string FLastBase;
  int FRepeats = 0;
};
std::string CloudFolderName(std::chrono::system_clock::time_point now, int attempt);

// A share link is shown, put into the QR code and the mail only when it is an https
// address with a host and nothing in it that would end it early in a mail or a picture.
bool IsUsableShareLink(std::string_view link);

// PKCE with S256: the verifier is the Base64url text of random bytes, the challenge the
// Base64url text of its SHA-256 digest (neither with padding).
struct TPkcePair {
  std::string Verifier;
  std::string Challenge;
};
std::string Base64Url(std::span<const uint8_t> bytes);
std::string PkceChallenge(std::string_view verifier);
TPkcePair PkcePairFromBytes(std::span<const uint8_t> randomBytes);
// 32 bytes from the system's generator: a 43-character verifier.
TPkcePair NewPkcePair();

}  // namespace pakton
