/*
 * Checks the cloud rules that need no network: PKCE pairs, the size question, folder names, share
 * links, endpoint settings and stored tokens. Most tests pass fixed values to a function and
 * compare the result, with the cases placed on both sides of each limit. The token tests build on
 * a fixture with key files in a temporary directory. They work on settings held in memory, turn
 * them into text and parse that again, so what is checked is what a saved file would contain.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "TestSupport.h"
#include "creator/cloud/CloudEndpoints.h"
#include "creator/cloud/CloudRules.h"
#include "creator/cloud/CloudTokens.h"
#include "passwords/DataProtection.h"

namespace pakton {
namespace {

using namespace std::chrono;

// std::tm counts years from 1900 and months from 0, so December 2024 becomes 124 and 11. The value
// -1 for tm_isdst lets mktime work out summer time itself; a fixed 0 would shift summer dates by
// an hour where summer time applies.
system_clock::time_point LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&local));
}

TEST(CloudRules, PkceMatchesThePublishedExample) {
  // The example pair of the PKCE standard, from its 32 random octets.
  const uint8_t octets[] = {116, 24,  223, 180, 151, 153, 224, 37,  79,  250, 96,  125, 216, 173, 187, 186,
                            22,  212, 37,  77,  105, 214, 191, 240, 91,  88,  5,   88,  83,  132, 141, 121};
  const TPkcePair pair = PkcePairFromBytes(octets);
  EXPECT_EQ(pair.Verifier, "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
  EXPECT_EQ(pair.Challenge, "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");

  // Two pairs made in a row must differ, which a fixed or repeated seed would break.
  const TPkcePair first = NewPkcePair(), second = NewPkcePair();
  // 32 octets are 256 bits, and at 6 bits a character that takes 43 characters without padding.
  EXPECT_EQ(first.Verifier.size(), 43u);
  EXPECT_NE(first.Verifier, second.Verifier);
  EXPECT_EQ(first.Challenge, PkceChallenge(first.Verifier));
  // Only the URL form of base64 may appear: a plus sign, slash or equals sign would need escaping
  // in the authorisation address.
  EXPECT_EQ(first.Verifier.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
}

// The limit is inclusive: 150 MiB is 157286400 bytes for Dropbox and 100 MiB is 104857600 for
// OneDrive, and exactly that size already asks. The other services never ask here, even at a size
// beyond 32 bits.
TEST(CloudRules, SizeQuestionFromEachServicesLimit) {
  struct TCase {
    TCloudService Service;
    uint64_t Size;
    bool Asks;
  } const cases[] = {
      {TCloudService::csDropbox, 157286400, true},          {TCloudService::csDropbox, 157286399, false},
      {TCloudService::csOneDrive, 104857600, true},         {TCloudService::csOneDrive, 104857599, false},
      {TCloudService::csGoogleDrive, 5'000'000'000, false}, {TCloudService::csHiDrive, 5'000'000'000, false},
      {TCloudService::csNone, 5'000'000'000, false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(CloudAsksAboutSize(c.Service, c.Size), c.Asks) << CloudServiceName(c.Service) << " " << c.Size;
  }
}

// The index counts from 0 but the suffix from 2: index 0 gives the bare name and index 1 gives _2.
TEST(CloudRules, FolderNameNeverRepeatsWithinASecond) {
  const auto now = LocalTime(2024, 12, 24, 18, 30, 5);
  EXPECT_EQ(CloudFolderName(now, 0), "Pakton_24_12_24_18_30_05");
  EXPECT_EQ(CloudFolderName(now, 1), "Pakton_24_12_24_18_30_05_2");

  TCloudFolderNames names;
  EXPECT_EQ(names.Next(now), "Pakton_24_12_24_18_30_05");
  // 400 and 900 milliseconds later is still second 05, so the suffix rises to _2 and _3. At second
  // 06 the name itself is new and the count starts over.
  EXPECT_EQ(names.Next(now + milliseconds(400)), "Pakton_24_12_24_18_30_05_2");
  EXPECT_EQ(names.Next(now + milliseconds(900)), "Pakton_24_12_24_18_30_05_3");
  EXPECT_EQ(names.Next(now + seconds(1)), "Pakton_24_12_24_18_30_06");
}

// The scheme may be in any case but must be https, and a host has to follow it. User names before
// the host, spaces and line breaks are refused, since a line break could start a new line in a
// text that carries the link.
TEST(CloudRules, OnlyHttpsLinksArePassedOn) {
  struct TCase {
    const char* Link;
    bool Usable;
  } const cases[] = {
      {"https://www.dropbox.com/s/abc/Paket.exe?dl=0", true},
      {"HTTPS://drive.google.com/uc?id=1&export=download", true},
      {"https://1drv.ms/u/s!AbC", true},
      {"http://www.dropbox.com/s/abc/Paket.exe", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"https://", false},
      {"https:///path", false},
      {"https://user@evil.example/x", false},
      {"https://host/with space", false},
      {"https://host/line\r\nBcc: x", false},
      {"", false},
  };
  for (const TCase& c : cases) EXPECT_EQ(IsUsableShareLink(c.Link), c.Usable) << c.Link;
}

TEST(CloudRules, EndpointsAreSettingsWithDocumentedDefaults) {
  for (const TCloudService service : kCloudServices) {
    // Empty settings have no keys, so each field has to come from the defaults.
    const TCloudEndpoints defaults = ReadCloudEndpoints(TIniFile::Parse(""), service);
    EXPECT_EQ(defaults, DefaultCloudEndpoints(service));
    EXPECT_TRUE(defaults.ClientId.empty());
    EXPECT_TRUE(defaults.ClientSecret.empty());
    for (const std::string* url : {&defaults.AuthorizeUrl, &defaults.TokenUrl, &defaults.ApiUrl, &defaults.UploadUrl}) {
      EXPECT_TRUE(url->starts_with("https://")) << *url;
    }
    // With a piece size of 0 an upload in pieces could never move forward.
    EXPECT_GT(defaults.ChunkSize, 0u);
  }
  EXPECT_EQ(DefaultCloudEndpoints(TCloudService::csGoogleDrive).Scope, "https://www.googleapis.com/auth/drive.file");

  const TIniFile ini = TIniFile::Parse(
      "[DropboxApp]\r\nClientId=abc\r\nTokenUrl=http://127.0.0.1:5000/token\r\nChunkSize=4096\r\nRedirectPort=0\r\n");
  const TCloudEndpoints dropbox = ReadCloudEndpoints(ini, TCloudService::csDropbox);
  EXPECT_EQ(dropbox.ClientId, "abc");
  EXPECT_EQ(dropbox.TokenUrl, "http://127.0.0.1:5000/token");
  EXPECT_EQ(dropbox.ChunkSize, 4096u);
  // A port of 0 must be read as a set value and not as a missing one; binding to it lets the
  // system pick a free port.
  EXPECT_EQ(dropbox.RedirectPort, 0);
  // Defaults apply key by key: the section exists, but the key it leaves out keeps its default.
  EXPECT_EQ(dropbox.ApiUrl, DefaultCloudEndpoints(TCloudService::csDropbox).ApiUrl);
}

class CloudTokenStoreTest : public ::testing::Test {
protected:
  // The name changes only the user key; the machine key path is the same for all, which models two
  // users on one computer.
  TProtectionKeys Keys(const char* name) const { return {Dir / (std::string(name) + ".key"), Dir / "machine.key"}; }

  test::TTempDir Dir;
  // Calls Keys, which uses Dir, so Dir must stay declared above it.
  TDataProtector Protection{Keys("user")};
};

TEST_F(CloudTokenStoreTest, TokensAreStoredProtectedPerService) {
  TIniFile ini = TIniFile::Parse("[Settings]\r\nHideDelay=5\r\n");
  TCloudTokenStore store(ini, Protection);
  const TCloudToken dropbox{"sl.dropbox-access", "dropbox-refresh", 1734000000};
  // An empty refresh token and an expiry of 0 must survive storing as well.
  const TCloudToken hidrive{"hidrive-access", "", 0};
  store.Write(TCloudService::csDropbox, dropbox);
  store.Write(TCloudService::csHiDrive, hidrive);

  const TIniFile reread = TIniFile::Parse(ini.Text());
  for (const char* secret : {"sl.dropbox-access", "dropbox-refresh", "hidrive-access"}) {
    EXPECT_EQ(reread.Text().find(secret), std::string::npos) << secret;
  }
  EXPECT_TRUE(reread.HasKey("Dropbox", "AccessToken"));
  EXPECT_TRUE(reread.HasKey("HiDrive", "AccessToken"));
  EXPECT_EQ(reread.ReadString("Settings", "HideDelay"), "5");

  // reread is const, and the store needs settings it can change because Erase writes to them.
  TIniFile copy = reread;
  TCloudTokenStore again(copy, Protection);
  EXPECT_EQ(again.Read(TCloudService::csDropbox), dropbox);
  EXPECT_EQ(again.Read(TCloudService::csHiDrive), hidrive);
  EXPECT_FALSE(again.Read(TCloudService::csGoogleDrive));
  again.Erase(TCloudService::csDropbox);
  EXPECT_FALSE(again.Read(TCloudService::csDropbox));
}

TEST_F(CloudTokenStoreTest, PlainValueIsReadAndProtectedAtTheNextSave) {
  TIniFile ini = TIniFile::Parse("[GDrive]\r\nAccessToken=ya29.plain\r\nRefreshToken=1//plain-refresh\r\n");
  TCloudTokenStore store(ini, Protection);
  // The settings give no expiry, which reads as 0.
  const TCloudToken expected{"ya29.plain", "1//plain-refresh", 0};
  EXPECT_EQ(store.Read(TCloudService::csGoogleDrive), expected);

  store.ProtectPlainValues();
  // Both secrets contain the word plain, so this one search proves that neither is left in the
  // text.
  EXPECT_EQ(ini.Text().find("plain"), std::string::npos);
  EXPECT_EQ(store.Read(TCloudService::csGoogleDrive), expected);
}

TEST_F(CloudTokenStoreTest, TokenOfAnotherUserCountsAsMissing) {
  TIniFile ini;
  // The store works on ini itself, so the token stays there after this temporary store is gone.
  TCloudTokenStore(ini, Protection).Write(TCloudService::csOneDrive, {"onedrive-access", "r", 0});
  const TDataProtector otherUser(Keys("other"));
  TIniFile imported = TIniFile::Parse(ini.Text());
  // A value that cannot be unprotected gives no token, the same answer as for a service that was
  // never set up.
  EXPECT_FALSE(TCloudTokenStore(imported, otherUser).Read(TCloudService::csOneDrive));
}

}  // namespace
}  // namespace pakton
