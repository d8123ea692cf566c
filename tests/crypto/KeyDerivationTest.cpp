/*
 * Checks how a typed password becomes key bytes and how those keys protect a master key in a key
 * table entry. The password is normalised, hashed with the salt by DeriveKeySHA512, and the result
 * opens the entry's encrypted parts. The lower steps are compared with digests worked out in the
 * tests, and the entry format with one made by other tools. The last tests separate a wrong
 * password, which gives no key, from damage, which may raise an error.
 */
#include <gtest/gtest.h>

#include <string>

#include "CryptoTestSupport.h"
#include "TestSupport.h"
#include "crypto/AESCBC.h"
#include "crypto/Base64.h"
#include "crypto/KeyDerivation.h"
#include "crypto/SHA512.h"

namespace pakton {
namespace {

using test::AsBytes;
using test::FromHex;
using test::ToHex;

// Dashes go on both sides wherever they stand, but only the plain ASCII dash counts as one.
TEST(NormalizePassword, DashesGoAndTheStubTrimsBlanks) {
  struct TCase {
    const char* Text;
    TPasswordSide Side;
    const char* Bytes;
  };
  const TCase cases[] = {
      {"AB12-CD34-EF56", TPasswordSide::psCreator, "AB12CD34EF56"},
      {"AB12-CD34-EF56", TPasswordSide::psStub, "AB12CD34EF56"},
      {" \t AB12CD34EF56\r\n", TPasswordSide::psStub, "AB12CD34EF56"},
      {" AB12 CD34 ", TPasswordSide::psCreator, " AB12 CD34 "},  // the creator keeps blanks
      {" a b ", TPasswordSide::psStub, "a b"},                    // inner blanks stay
      {"---", TPasswordSide::psStub, ""},
      {"\xC3\xA4-\xE2\x80\x93", TPasswordSide::psCreator, "\xC3\xA4\xE2\x80\x93"},  // en dash stays
      {"\xC2\xA0x\xC2\xA0", TPasswordSide::psStub, "\xC2\xA0x\xC2\xA0"},  // no-break space is no blank
  };
  for (const TCase& c : cases) EXPECT_EQ(NormalizePassword(c.Text, c.Side), ToBytes(c.Bytes)) << c.Text;
}

TEST(DeriveKeySHA512, RepeatsTheIteratedDigest) {
  const TBytes salt = ToBytes("saltSALT and more");
  // The first digest covers the password and eight salt bytes: 6 + 8 = 14. The rest of the salt is
  // ignored.
  THashDigest d = Sha512Digest("secretsaltSALT", 14);
  // Starts at 2 because the digest above is already the first iteration.
  for (int i = 2; i <= 3; ++i) d = Sha512Digest(d.data(), d.size());
  const TSecretBytes key = DeriveKeySHA512(AsBytes("secret"), salt, 100, 3);
  ASSERT_EQ(key.size(), 100u);
  EXPECT_EQ(ToHex(std::span(key).first(64)), ToHex(d));
  // Output beyond 64 bytes repeats the same digest from its start: 100 is 64 + 36, and 150 below
  // is 64 + 64 + 22.
  EXPECT_EQ(ToHex(std::span(key).subspan(64)), ToHex(std::span(d).first(36)));
  EXPECT_EQ(DeriveKeySHA512(AsBytes("secret"), salt, 150, 3),
            [&] { TBytes k(d.begin(), d.end()); k.insert(k.end(), d.begin(), d.end());
                  k.insert(k.end(), d.begin(), d.begin() + 22); return k; }());
}

TEST(DeriveKeySHA512, NoOrOneIterationIsTheFirstDigest) {
  const TBytes salt = ToBytes("12345678");
  const THashDigest t1 = Sha512Digest("pw12345678", 10);
  for (uint32_t iterations : {0u, 1u})
    EXPECT_EQ(ToHex(DeriveKeySHA512(AsBytes("pw"), salt, 64, iterations)), ToHex(t1));
}

TEST(DeriveKeySHA512, OnlyTheFirstEightSaltBytesCount) {
  EXPECT_EQ(DeriveKeySHA512(AsBytes("pw"), AsBytes("ABCDEFGH-one"), 100, 10),
            DeriveKeySHA512(AsBytes("pw"), AsBytes("ABCDEFGH-other salt"), 100, 10));
  EXPECT_NE(DeriveKeySHA512(AsBytes("pw"), AsBytes("ABCDEFGH"), 100, 10),
            DeriveKeySHA512(AsBytes("pw"), AsBytes("ABCDEFGX"), 100, 10));
}

// A salt needs at least 8 bytes, and 65535 is the longest password accepted.
TEST(DeriveKeySHA512, RefusesWhatItCannotCarry) {
  EXPECT_THROW(DeriveKeySHA512(AsBytes("pw"), AsBytes("1234567"), 100, 1), EKeyDerivationError);
  EXPECT_THROW(DeriveKeySHA512(TBytes(65536, 'p'), AsBytes("12345678"), 100, 1), EKeyDerivationError);
  EXPECT_EQ(DeriveKeySHA512(TBytes(65535, 'p'), AsBytes("12345678"), 100, 1).size(), 100u);
}

TEST(MaskSHA512, CountsBigEndianFromZero) {
  const TBytes seed = ToBytes("seed");
  // The explicit length of 8 keeps the zero bytes, which would end a C string: four bytes of seed
  // and a four-byte counter. The first 64 output bytes use counter 0 and the next six use counter
  // 1.
  const THashDigest first = Sha512Digest("seed\0\0\0\0", 8);
  const THashDigest second = Sha512Digest("seed\0\0\0\1", 8);
  EXPECT_EQ(ToHex(MaskSHA512(seed, 16)), ToHex(std::span(first).first(16)));
  EXPECT_EQ(ToHex(MaskSHA512(seed, 70)), ToHex(first) + ToHex(std::span(second).first(6)));
  EXPECT_TRUE(MaskSHA512(seed, 0).empty());
}

// An entry computed independently (Python hashlib and the openssl tool) for the password
// "Tür-7Q-xz", salts 01..14 and 65..78, and master key byte i = (37 i + 11) mod 256.
const TKeyTableEntry kForeignEntry = {
    Base64DecodeToBytes("AQIDBAUGBwgJCgsMDQ4PEBESExQ="),
    Base64DecodeToBytes("ZAAAAAAAAADHJZV+PMrrm+Ggak6kxMC5SamePYiatYW7qfm03bgf0zuzzGpaMOyrqGSzoh1CioOMSirmHGqYmF"
                        "MhSsVuVj0WHYhNRuSKMY4RXS/mPK2sOzJLwz8RDZovNKSNtdCrM6IJz3rUyQRHq4+Y++Vv/mOj"),
    Base64DecodeToBytes("JAAAAAAAAADpC46vahuLIsSb5eBIkxpEUuBmIxS5+2JEgfr5Jr7hhtSDSbXwovZWIwfPpL/0mtA="),
};

TBytes ForeignMasterKey() {
  TBytes key(100);
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>((i * 37 + 11) % 256);
  return key;
}

// Holds the format to a fixed outside result; entries that this code both makes and opens would
// not show a change made to both sides.
TEST(ForeignKeyTableEntry, Opens) {
  EXPECT_EQ(OpenKeyTableEntry("Tür-7Q-xz", kForeignEntry), ForeignMasterKey());
  EXPECT_EQ(OpenKeyTableEntry("  Tür7Qxz ", kForeignEntry), ForeignMasterKey());
  EXPECT_EQ(OpenKeyTableEntry("Tur7Qxz", kForeignEntry), std::nullopt);
}

// The entry is made once for all tests of this fixture, so the key derivation behind it is not
// repeated for each. The tests share it, and those that need damage change a copy.
class KeyTableEntry : public testing::Test {
protected:
  static void SetUpTestSuite() { FEntry = MakeKeyTableEntry("Ab3d-Ef5g-\xC3\xA4z", ForeignMasterKey()); }
  static TKeyTableEntry FEntry;
};

TKeyTableEntry KeyTableEntry::FEntry;

TEST_F(KeyTableEntry, HasTheStoredSizes) {
  EXPECT_EQ(FEntry.SALT.size(), 20u);
  // The 100-byte master key pads to 112, and the length prefix adds 8. The check value comes to 48
  // + 8 in the same way.
  EXPECT_EQ(FEntry.EM.size(), 120u);
  EXPECT_EQ(FEntry.CHECK.size(), 56u);
  // The same password and master key give a different entry, because each one gets its own salt.
  const TKeyTableEntry other = MakeKeyTableEntry("Ab3d-Ef5g-\xC3\xA4z", ForeignMasterKey());
  EXPECT_NE(other.SALT, FEntry.SALT);
  EXPECT_NE(other.CHECK, FEntry.CHECK);
}

TEST_F(KeyTableEntry, OpensWithTheTypedFormsOfThePassword) {
  for (const char* typed : {"Ab3d-Ef5g-\xC3\xA4z", "Ab3dEf5g\xC3\xA4z", "  Ab3d-Ef5g-\xC3\xA4z\t", "Ab3dEf5g-\xC3\xA4z "})
    EXPECT_EQ(OpenKeyTableEntry(typed, FEntry), ForeignMasterKey()) << typed;
}

TEST_F(KeyTableEntry, WrongPasswordGivesNoneWithoutError) {
  // Inner blanks, letter case and the umlaut all count; only dashes and outer blanks are forgiven.
  for (const char* typed : {"", "Ab3dEf5gaz", "ab3dEf5g\xC3\xA4z", "Ab3d Ef5g \xC3\xA4z"})
    EXPECT_EQ(OpenKeyTableEntry(typed, FEntry), std::nullopt) << typed;
}

TEST_F(KeyTableEntry, DamagedEntries) {
  TKeyTableEntry cut = FEntry;
  // 55 bytes leave 47 after the prefix, which is not whole blocks, so decryption itself raises the
  // error.
  cut.CHECK.pop_back();
  EXPECT_THROW(OpenKeyTableEntry("Ab3dEf5g\xC3\xA4z", cut), EAESError);
  TKeyTableEntry shortSalt = FEntry;
  shortSalt.SALT.resize(7);
  // DeriveKeySHA512 throws for a salt of 7 bytes, but opening an entry gives no key instead.
  EXPECT_EQ(OpenKeyTableEntry("Ab3dEf5g\xC3\xA4z", shortSalt), std::nullopt);
  TKeyTableEntry empty;
  EXPECT_EQ(OpenKeyTableEntry("Ab3dEf5g\xC3\xA4z", empty), std::nullopt);
  // A check value too short to hold salt and tag.
  TKeyTableEntry shortCheck = kForeignEntry;
  // Uses the right key, with the password already free of its dash, so the check value decrypts
  // without error and only its length of 35 is wrong.
  const TSecretBytes k = DeriveKeySHA512(AsBytes("T\xC3\xBCr7Qxz"), kForeignEntry.SALT, 100, kKeyTableIterations);
  shortCheck.CHECK = EncryptBytesCBC(TBytes(35, 1), k);
  EXPECT_EQ(OpenKeyTableEntry("Tür7Qxz", shortCheck), std::nullopt);
}

}  // namespace
}  // namespace pakton
