// Randomised comparison with OpenSSL's libcrypto over many lengths, around every block edge.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "crypto/AES256.h"
#include "crypto/AESCBC.h"
#include "crypto/SHA512.h"
#include "crypto/SUHMAC.h"
#include "crypto/SUSHA256.h"

namespace pakton {
namespace {

using test::PseudoRandomBytes;

// The fixed lengths lie on both sides of the 16-byte AES block and of the 64- and 128-byte hash
// blocks. 55 and 111 are the longest messages whose padding still fits into one SHA-256 or SHA-512
// block; 56 and 112 need a second one.
std::vector<size_t> Lengths() {
  std::vector<size_t> lengths = {0, 1, 15, 16, 17, 55, 56, 63, 64, 65, 111, 112, 113, 127, 128, 129, 255, 256, 1000, 4099};
  // The unsigned factor turns a negative char into a large positive value, so the remainder stays
  // within 0 to 2999 and can't become a huge size_t.
  for (size_t i = 0; i < 40; ++i) lengths.push_back(PseudoRandomBytes(2, i)[0] * 37u % 3000);
  return lengths;
}

TBytes OpenSSLDigest(const EVP_MD* md, const std::string& data) {
  // The buffer has room for the longest digest libcrypto produces and is then cut to the size
  // reported: 64 bytes for SHA-512, 32 for SHA-256.
  TBytes digest(EVP_MAX_MD_SIZE);
  unsigned size = 0;
  EVP_Digest(data.data(), data.size(), digest.data(), &size, md, nullptr);
  digest.resize(size);
  return digest;
}

TEST(OpenSSLCross, Sha512AndSha256) {
  for (size_t length : Lengths()) {
    const std::string data = PseudoRandomBytes(length, length + 1);
    const THashDigest mine512 = Sha512Digest(data.data(), data.size());
    const TSha256Digest mine256 = Sha256Digest(data.data(), data.size());
    EXPECT_EQ(TBytes(mine512.begin(), mine512.end()), OpenSSLDigest(EVP_sha512(), data)) << length;
    EXPECT_EQ(TBytes(mine256.begin(), mine256.end()), OpenSSLDigest(EVP_sha256(), data)) << length;
  }
}

TEST(OpenSSLCross, Sha512Iterated) {
  THashDigest mine = Sha512Digest("seed", 4);
  // Both sides start from the same digest of "seed", so 1000 counts only the further rounds, each
  // hashing the 64 raw bytes of the one before.
  TBytes theirs(mine.begin(), mine.end());
  Sha512Iterate(mine, 1000);
  for (int i = 0; i < 1000; ++i) theirs = OpenSSLDigest(EVP_sha512(), ToString(theirs));
  EXPECT_EQ(TBytes(mine.begin(), mine.end()), theirs);
}

TEST(OpenSSLCross, HmacSha256) {
  // HMAC fills keys up to the 64-byte block with zeros and hashes longer ones first, so 64 and 65
  // take different paths.
  for (size_t keyLength : {0, 1, 32, 63, 64, 65, 200}) {
    const TBytes key = ToBytes(PseudoRandomBytes(keyLength, keyLength));
    for (size_t length : Lengths()) {
      const TBytes data = ToBytes(PseudoRandomBytes(length, length + keyLength));
      uint8_t theirs[32];
      unsigned size = 0;
      static const uint8_t none = 0;  // OpenSSL takes a null key as "no key given"
      ASSERT_NE(HMAC(EVP_sha256(), key.empty() ? &none : key.data(), static_cast<int>(key.size()),
                     data.data(), data.size(), theirs, &size), nullptr);
      const TSha256Digest mine = Sha256Hmac(key, data);
      EXPECT_TRUE(std::equal(mine.begin(), mine.end(), theirs)) << keyLength << "/" << length;
    }
  }
}

// OpenSSL's CBC without padding over the plain text zero-padded to whole blocks.
TBytes OpenSSLCBC(bool encrypt, const TBytes& key, const TBytes& input) {
  TBytes padded = input;
  // Rounds up to whole blocks: 17 bytes become 32, 16 stay 16 and 0 stays 0.
  padded.resize((input.size() + 15) / 16 * 16, 0);
  TBytes out(padded.size() + 16);
  const uint8_t iv[16] = {};
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv, encrypt ? 1 : 0);
  // With padding left on, encryption would append a block and decryption would check and strip
  // one.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  int n = 0, last = 0;
  EVP_CipherUpdate(ctx, out.data(), &n, padded.data(), static_cast<int>(padded.size()));
  EVP_CipherFinal_ex(ctx, out.data() + n, &last);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(static_cast<size_t>(n + last));
  return out;
}

class OpenSSLCrossAES : public testing::TestWithParam<bool> {
protected:
  void SetUp() override { ForcePortableAES(GetParam()); }
  // Resets the switch so that the forced choice does not outlast the test.
  void TearDown() override { ForcePortableAES(false); }
};

INSTANTIATE_TEST_SUITE_P(, OpenSSLCrossAES, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& forced) {
                           return forced.param ? "Portable" : "Automatic";
                         });

// Decryption is compared with what OpenSSL makes of the same cipher text, not with plain, because
// the result keeps the zeros that fill the last block.
TEST_P(OpenSSLCrossAES, CBCBothWays) {
  for (size_t length : Lengths()) {
    const TBytes key = ToBytes(PseudoRandomBytes(32, length + 7));
    const TBytes plain = ToBytes(PseudoRandomBytes(length, length + 3));
    TMemoryStream source(ToString(plain)), cipher;
    EncryptStreamCBC(source, key, kZeroIV, nullptr, nullptr, cipher, 0);
    ASSERT_EQ(cipher.Bytes(), OpenSSLCBC(true, key, plain)) << length;
    TMemoryStream back;
    cipher.SetPosition(0);
    DecryptStreamCBC(cipher, key, kZeroIV, nullptr, nullptr, back, 0);
    EXPECT_EQ(back.Bytes(), OpenSSLCBC(false, key, cipher.Bytes())) << length;
  }
}

}  // namespace
}  // namespace pakton
