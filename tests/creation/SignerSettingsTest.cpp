/*
 * Turns a signing switch and a command line into a signer identity, and checks the three outcomes:
 * an identity, no identity, or an ESignatureError.
 */
#include "creation/SignerSettings.h"

#include <gtest/gtest.h>

namespace pakton {
namespace {

// Fields left out of Expected are empty and are compared too, so a value that lands in the wrong
// field is noticed.
struct TSettingsCase {
  bool Sign;
  const char* Command;
  TSignerIdentity Expected;
};

TEST(SignerSettings, CommandBecomesIdentity) {
  // Quotes keep the blank in a path, while extra blanks between options are ignored.
  const TSettingsCase cases[] = {
      {true, "--cert a.pem --key a.key", {.Cert = "a.pem", .Key = "a.key"}},
      {true, "  --pkcs12 \"/home/ann/Meine Zertifikate/a.p12\"  --pass-file p.txt --chain c.pem ",
       {.Pkcs12 = "/home/ann/Meine Zertifikate/a.p12", .Chain = "c.pem", .PassFile = "p.txt"}},
  };
  for (const TSettingsCase& c : cases) {
    const auto identity = SignerFromSettings(c.Sign, c.Command);
    ASSERT_TRUE(identity) << c.Command;
    EXPECT_EQ(identity->Cert, c.Expected.Cert) << c.Command;
    EXPECT_EQ(identity->Key, c.Expected.Key) << c.Command;
    EXPECT_EQ(identity->Pkcs12, c.Expected.Pkcs12) << c.Command;
    EXPECT_EQ(identity->Chain, c.Expected.Chain) << c.Command;
    EXPECT_EQ(identity->PassFile, c.Expected.PassFile) << c.Command;
  }
}

TEST(SignerSettings, OffOrBlankSignsNothing) {
  EXPECT_FALSE(SignerFromSettings(false, "--cert a.pem --key a.key"));
  // A blank command means no signing, even with the switch on, and is not an error.
  EXPECT_FALSE(SignerFromSettings(true, "   "));
}

TEST(SignerSettings, UnusableCommandsAreRefused) {
  // In order: a foreign command, an option without its value, a certificate without a key, both
  // forms at once, and a pass file without any identity.
  for (const char* command : {"sign /v /f a.pfx", "--cert a.pem --key", "--cert a.pem",
                              "--cert a.pem --key a.key --pkcs12 a.p12", "--pass-file p.txt"})
    EXPECT_THROW(SignerFromSettings(true, command), ESignatureError) << command;
}

}  // namespace
}  // namespace pakton
