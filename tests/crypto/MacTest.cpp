/*
 * Checks HMAC-SHA-256, PBKDF2 on top of it, the tag comparison and Base64. Published vectors fix
 * the results, and further tests compare two calls that must agree, such as a long key and its
 * digest or a short output and the start of a longer one. The remaining cases cover the limits:
 * the output length PBKDF2 refuses and the texts the Base64 decoder rejects.
 */
#include <gtest/gtest.h>

#include <string>

#include "CryptoTestSupport.h"
#include "TestSupport.h"
#include "crypto/Base64.h"
#include "crypto/SUGeneral.h"
#include "crypto/SUHMAC.h"
#include "crypto/SUPKCS5.h"

namespace pakton {
namespace {

using test::AsBytes;
using test::FromHex;
using test::ToHex;

TEST(Sha256Hmac, Rfc4231Vectors) {
  struct TCase {
    TBytes Key;
    std::string Data;
    const char* Mac;  // test case 5 gives only the first 16 bytes
  };
  const TBytes longKey(131, 0xaa);
  const TCase cases[] = {
      {TBytes(20, 0x0b), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {ToBytes("Jefe"), "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {TBytes(20, 0xaa), std::string(50, '\xdd'), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {FromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::string(50, '\xcd'),
       "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {TBytes(20, 0x0c), "Test With Truncation", "a3b6167473100ee06e0c796c2955552b"},
      {longKey, "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {longKey,
       "This is a test using a larger than block-size key and a larger than block-size data. The key "
       "needs to be hashed before being used by the HMAC algorithm.",
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
  };
  for (const TCase& c : cases) {
    const std::string mac = ToHex(Sha256Hmac(c.Key, AsBytes(c.Data)));
    // Compares only as many digits as the vector has: 32 for the truncated case, 64 for the
    // others.
    EXPECT_EQ(mac.substr(0, std::string(c.Mac).size()), c.Mac) << c.Data;
  }
}

TEST(Sha256Hmac, KeyOverOneBlockActsAsItsDigest) {
  // 65 bytes is the shortest key that gets hashed first, as a SHA-256 block has 64.
  const TBytes key = ToBytes(test::PseudoRandomBytes(65, 1));
  const TSha256Digest hashed = Sha256Digest(key.data(), key.size());
  EXPECT_EQ(Sha256Hmac(key, AsBytes("data")), Sha256Hmac(hashed, AsBytes("data")));
  // Exactly one block is used as it stands.
  const TBytes block(key.begin(), key.begin() + 64);
  EXPECT_NE(Sha256Hmac(block, AsBytes("data")),
            Sha256Hmac(Sha256Digest(block.data(), block.size()), AsBytes("data")));
}

TEST(ConstantTimeEquals, ComparesContentAndLength) {
  EXPECT_TRUE(ConstantTimeEquals(AsBytes("tag"), AsBytes("tag")));
  EXPECT_TRUE(ConstantTimeEquals({}, {}));
  EXPECT_FALSE(ConstantTimeEquals(AsBytes("tag"), AsBytes("taG")));
  // A shared beginning is not enough; the lengths must match too.
  EXPECT_FALSE(ConstantTimeEquals(AsBytes("tag"), AsBytes("ta")));
}

TEST(Pbkdf2Sha256, Rfc7914Vectors) {
  // 64 bytes of output take two blocks of 32, so the vector covers the block counter as well.
  EXPECT_EQ(ToHex(Pbkdf2Sha256("passwd", AsBytes("salt"), 1, 64)),
            "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef31"
            "7c71b845b1e30bd509112041d3a19783");
  EXPECT_EQ(ToHex(Pbkdf2Sha256("Password", AsBytes("NaCl"), 80000, 64)),
            "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb841b51c9b317"
            "6a272bdebba1d078478f62b397f33c8d");
}

TEST(Pbkdf2Sha256, OutputIsAPrefixOfTheBlockSequence) {
  const TBytes full = Pbkdf2Sha256("pw", AsBytes("salt"), 3, 96);
  // The lengths lie on both sides of the 32-byte block border, and 0 gives an empty result.
  for (size_t length : {0, 1, 31, 32, 33, 95})
    EXPECT_EQ(Pbkdf2Sha256("pw", AsBytes("salt"), 3, length), TBytes(full.begin(), full.begin() + length));
  // No iterations count as one.
  EXPECT_EQ(Pbkdf2Sha256("pw", AsBytes("salt"), 0, 32), Pbkdf2Sha256("pw", AsBytes("salt"), 1, 32));
}

TEST(Pbkdf2Sha256, LongPasswordActsAsItsDigest) {
  std::string password = "\xC3\xA4";  // 65 UTF-8 bytes in all
  password.append(63, 'p');
  const TSha256Digest digest = Sha256Digest(password.data(), password.size());
  // Holds the 32 raw digest bytes, not hex, because HMAC puts exactly those in place of a key
  // longer than 64 bytes.
  const std::string digestText(digest.begin(), digest.end());
  EXPECT_EQ(Pbkdf2Sha256(password, AsBytes("salt"), 2, 40), Pbkdf2Sha256(digestText, AsBytes("salt"), 2, 40));
}

TEST(Pbkdf2Sha256, TooManyBlocksOverflow) {
  // The block counter has 32 bits, so 0xFFFFFFFF blocks of 32 bytes are the limit and one more
  // byte needs a block too many. The length is about 137 GB, so it has to be refused before memory
  // is requested. The product is formed in size_t, as 32 bits could not hold it.
  const size_t tooLong = size_t{0xFFFFFFFF} * 32 + 1;
  try {
    Pbkdf2Sha256("pw", AsBytes("salt"), 1, tooLong);
    FAIL();
  } catch (const ESUException& e) {
    EXPECT_STREQ(e.what(), "Overflow");
  }
}

// The lengths 0 to 6 cover each remainder modulo 3, with no, two or one padding characters.
TEST(Base64, Rfc4648Vectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, text] : cases) {
    EXPECT_EQ(Base64EncodeBytes(AsBytes(plain)), text);
    EXPECT_EQ(Base64DecodeToBytes(text), ToBytes(plain));
  }
}

TEST(Base64, AllByteValuesOnOneLineAndBack) {
  TBytes bytes(300);
  // 7 is odd, so the first 256 products modulo 256 hit each byte value once.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  const std::string text = Base64EncodeBytes(bytes);
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(Base64DecodeToBytes(text), bytes);
  std::string wrapped = text;
  // Line breaks inside the text and at its end are skipped when decoding.
  wrapped.insert(76, "\r\n");
  wrapped.push_back('\n');
  EXPECT_EQ(Base64DecodeToBytes(wrapped), bytes);
}

TEST(Base64, TextThatIsNotBase64DecodesToNothing) {
  // Covers missing, surplus and misplaced padding, the URL alphabet's dash and a byte above 127.
  // One bad spot empties the whole result, even where valid groups come before it.
  for (const char* text : {"Zg=", "Zm9", "Zm9v=", "Z===", "Zm-v", "Zm9v\x80", "=Zm9", "Zg==Zg=="})
    EXPECT_TRUE(Base64DecodeToBytes(text).empty()) << text;
}

}  // namespace
}  // namespace pakton
