/*
 * Checks SHA-256 and SHA-512 against published digests, and the registry that finds hash
 * descriptors by name. The same messages go through the one-call digests and through a context
 * that is initialised, updated in pieces and finished, so buffering between updates is covered as
 * well. HandPaddedDigest builds the SHA-512 padding itself and gives an independent result for
 * messages that end inside a byte. The registry tests then cover name matching, which descriptors
 * a slot accepts, and digests made through a descriptor.
 */
#include <gtest/gtest.h>

#include <string>

#include "CryptoTestSupport.h"
#include "crypto/Hash.h"
#include "crypto/SHA512.h"
#include "crypto/SUSHA256.h"

namespace pakton {
namespace {

using test::FromHex;
using test::ToHex;

// A null digest means the message has no vector for that hash, and the test for that hash skips
// it. Other tests take the "abc" entry as kVectors[1], so the order of the table matters.
struct TVector {
  std::string Message;
  const char* Sha256;
  const char* Sha512;
};

// FIPS 180-4 examples: empty, one block, two blocks, one million "a".
const TVector kVectors[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f"
     "63b931bd47417a81a538327af927da3e"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
     "454d4423643ce80e2a9ac94fa54ca49f"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1", nullptr},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmn"
     "opqrstnopqrstu",
     nullptr,
     "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433a"
     "c7d329eeb6dd26545e96e55b874be909"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
     "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31b"
     "eb009c5c2c49aa2e4eadb217ad8cc09b"},
};

TEST(Sha256, PublishedVectorsInOneAndInUnevenPieces) {
  for (const TVector& v : kVectors) {
    if (!v.Sha256) continue;
    SCOPED_TRACE(v.Message.substr(0, 20));
    EXPECT_EQ(ToHex(Sha256Digest(v.Message.data(), v.Message.size())), v.Sha256);
    TSha256Context ctx;
    Sha256Init(ctx);
    // The pieces run 1, 4, 13, 40, 24, 73 and so on, between 1 and 97 bytes, so they cross the
    // 64-byte block border at changing offsets: the fifth goes from byte 58 to 82. An empty
    // message gets no update at all.
    for (size_t pos = 0, piece = 1; pos < v.Message.size(); pos += piece, piece = piece * 3 % 97 + 1)
      Sha256Update(ctx, v.Message.data() + pos, std::min(piece, v.Message.size() - pos));
    EXPECT_EQ(ToHex(Sha256Final(ctx)), v.Sha256);
  }
}

TEST(Sha512, PublishedVectorsInOneAndInUnevenPieces) {
  for (const TVector& v : kVectors) {
    if (!v.Sha512) continue;
    SCOPED_TRACE(v.Message.substr(0, 20));
    EXPECT_EQ(ToHex(Sha512Digest(v.Message.data(), v.Message.size())), v.Sha512);
    THashContext ctx;
    Sha512Init(ctx);
    // Here the pieces run 1, 6, 31, 156, 28 and so on, so some are longer than a whole 128-byte
    // block.
    for (size_t pos = 0, piece = 1; pos < v.Message.size(); pos += piece, piece = piece * 5 % 251 + 1)
      Sha512Update(ctx, v.Message.data() + pos, std::min(piece, v.Message.size() - pos));
    EXPECT_EQ(ToHex(Sha512Final(ctx)), v.Sha512);
  }
}

TEST(Sha512, FinalWipesTheContext) {
  THashContext ctx;
  Sha512Init(ctx);
  Sha512Update(ctx, "secret", 6);
  Sha512Final(ctx);
  const auto* raw = reinterpret_cast<const uint8_t*>(&ctx);
  // Compares the zero bytes with the size of the whole context, so the state words, the counters
  // and the buffered message must all be gone.
  EXPECT_EQ(std::count(raw, raw + sizeof ctx, 0), static_cast<long>(sizeof ctx));
}

TEST(Sha512, IterateEqualsRepeatedDigests) {
  THashDigest expected = Sha512Digest("x", 1);
  THashDigest iterated = expected;
  for (int i = 0; i < 5; ++i) expected = Sha512Digest(expected.data(), expected.size());
  // Works in place and hashes the 64 raw digest bytes each time, not their hex text.
  Sha512Iterate(iterated, 5);
  EXPECT_EQ(iterated, expected);
}

// The padded message of prefix + bitLen bits, written out as the standard's padding rule
// says: the bits, a single 1, zeros, the 128-bit big-endian bit length; hashing those whole
// blocks leaves the digest in the state words.
THashDigest HandPaddedDigest(const std::string& prefix, uint8_t bData, unsigned bitLen) {
  std::string padded = prefix;
  // Keeps the top bitLen bits. For 3 bits the mask is 0xE0 and the closing 1 is 0x10, so 0xA5
  // becomes 0xA0 | 0x10 = 0xB0.
  const uint8_t mask = static_cast<uint8_t>(0xFF00 >> bitLen);
  padded += static_cast<char>((bData & mask) | (0x80 >> bitLen));
  while (padded.size() % 128 != 112) padded += '\0';
  const uint64_t bits = prefix.size() * 8 + bitLen;
  // The upper half of the 128-bit length, zero for messages this short.
  padded += std::string(8, '\0');
  for (int i = 7; i >= 0; --i) padded += static_cast<char>(bits >> (8 * i));
  THashContext ctx;
  Sha512Init(ctx);
  // The padded text is a whole number of blocks, so Update processes all of it. Calling Final here
  // would pad a second time.
  Sha512Update(ctx, padded.data(), padded.size());
  THashDigest digest;
  // Each state word is written high byte first.
  for (int w = 0; w < 8; ++w)
    for (int b = 0; b < 8; ++b) digest[8 * w + b] = static_cast<uint8_t>(ctx.Hash[w] >> (56 - 8 * b));
  return digest;
}

// 111 bytes and the partial byte make 112, which leaves just the 16 bytes the length needs. With
// 112 bytes the data reaches 113 and the padding runs on to 256.
TEST(Sha512, FinalBitsFollowsTheBitPadding) {
  // Prefix lengths around the point where the length no longer fits the last block.
  for (size_t prefixLength : {0, 3, 110, 111, 112, 127, 128}) {
    const std::string prefix(prefixLength, 'q');
    for (unsigned bitLen = 1; bitLen <= 7; ++bitLen) {
      // 0xFF and 0xA5 have bits set below the ones in use, which must not reach the digest.
      for (uint8_t bData : {0x00, 0xFF, 0xA5}) {
        SCOPED_TRACE(testing::Message() << prefixLength << " bytes + " << bitLen << " bits of " << int(bData));
        THashContext ctx;
        Sha512Init(ctx);
        Sha512Update(ctx, prefix.data(), prefix.size());
        EXPECT_EQ(Sha512FinalBits(ctx, bData, bitLen), HandPaddedDigest(prefix, bData, bitLen));
      }
    }
  }
}

TEST(Sha512, FinalBitsWithNoBitsIsThePlainFinal) {
  THashContext ctx;
  Sha512Init(ctx);
  Sha512Update(ctx, "abc", 3);
  EXPECT_EQ(ToHex(Sha512FinalBits(ctx, 0xFF, 0)), kVectors[1].Sha512);
}

TEST(HashRegistry, Sha512IsRegisteredAsSevenWithItsDescriptor) {
  const THashDesc* desc = HashRegistryFind("SHA512");
  ASSERT_NE(desc, nullptr);
  // The registry hands out the shared descriptor itself, not a copy.
  EXPECT_EQ(desc, &Sha512Descriptor());
  EXPECT_EQ(desc->HSig, 0x3D7A);
  EXPECT_EQ(desc->HDSize, 64);
  EXPECT_EQ(desc->HDVersion, 0x00010005u);
  EXPECT_EQ(desc->HBlockLen, 128);
  EXPECT_EQ(desc->HDigestlen, 64);
  EXPECT_EQ(desc->HAlgNum, 7);
  // HPtrOID is read as a plain pointer below, so a wrong length has to stop the test here.
  ASSERT_EQ(desc->HLenOID, 9);
  EXPECT_EQ(std::vector<uint32_t>(desc->HPtrOID, desc->HPtrOID + 9),
            (std::vector<uint32_t>{2, 16, 840, 1, 101, 3, 4, 2, 3}));
  THashDigest digest;
  ASSERT_TRUE(HashDigestOf(desc, "abc", 3, digest));
  EXPECT_EQ(ToHex(digest), kVectors[1].Sha512);
}

TEST(HashRegistry, NamesFoldOnlyAsciiLetters) {
  for (const char* name : {"sha512", "Sha512", "sHA512"}) EXPECT_NE(HashRegistryFind(name), nullptr) << name;
  // The literal is split after \xA4 because a hex escape would otherwise take in the digits 12.
  for (const char* name : {"SHA-512", "SHA512 ", " SHA512", "SHA51", "SHA5122", "SHA\xC3\xA4" "12", ""})
    EXPECT_EQ(HashRegistryFind(name), nullptr) << name;
}

TEST(HashRegistry, AddAcceptsOnlySoundDescriptorsInTheirOwnSlot) {
  // A copy under another number and name, so each case can spoil one field and leave the shared
  // descriptor alone.
  THashDesc good = Sha512Descriptor();
  good.HAlgNum = 3;
  good.HName = "RIPEMD160";
  struct TCase {
    const char* What;
    void (*Spoil)(THashDesc&);
    int Number;
    bool Accepted;
  };
  const TCase cases[] = {
      {"sound", [](THashDesc&) {}, 3, true},
      {"other slot", [](THashDesc&) {}, 4, false},
      {"number above 10", [](THashDesc& d) { d.HAlgNum = 11; }, 11, false},
      {"signature", [](THashDesc& d) { d.HSig = 0x3D7B; }, 3, false},
      {"version", [](THashDesc& d) { d.HDVersion = 0x00010004; }, 3, false},
      {"record size", [](THashDesc& d) { d.HDSize = 63; }, 3, false},
  };
  for (const TCase& c : cases) {
    THashDesc desc = good;
    c.Spoil(desc);
    // A new registry per case, so an accepted descriptor cannot answer for a later one. Find
    // returns the address that was added, so the descriptor has to outlive its use.
    THashRegistry registry;
    registry.Add(c.Number, &desc);
    EXPECT_EQ(registry.Find("ripemd160") != nullptr, c.Accepted) << c.What;
  }
  THashRegistry registry;
  // Adding null does no harm, and the slot can still be filled afterwards.
  registry.Add(3, nullptr);
  registry.Add(3, &good);
  EXPECT_EQ(registry.Find("RMD160"), &good);
  EXPECT_EQ(registry.Find("rmd160"), nullptr);  // the alias is matched before folding
}

TEST(HashRegistry, DigestOfRefusesMissingOrForeignDescriptors) {
  THashDigest digest{};
  EXPECT_FALSE(HashDigestOf(nullptr, "abc", 3, digest));
  THashDesc foreign = Sha512Descriptor();
  foreign.HSig = 0;
  EXPECT_FALSE(HashDigestOf(&foreign, "abc", 3, digest));
  // A refused call leaves the output as it was.
  EXPECT_EQ(digest, THashDigest{});
}

}  // namespace
}  // namespace pakton
