/*
 * Checks the 256-bit AES block cipher, its CBC chaining and the stream and byte-buffer calls built
 * on it, against the FIPS 197 vector and against other paths through the same code. The AESEngines
 * tests share one engine switch, which SetUp sets and TearDown clears, so each cipher object is
 * built inside the test body. The AESCBC tests force no engine and pin down the padding, IV,
 * count, progress and error rules. EncryptStream makes the reference ciphertext that several of
 * them compare with.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CryptoTestSupport.h"
#include "TestSupport.h"
#include "crypto/AES256.h"
#include "crypto/AESCBC.h"

namespace pakton {
namespace {

using test::FromHex;
using test::PseudoRandomBytes;
using test::ToHex;

const TBytes kFipsKey = FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

// Every test runs once per engine this machine has; the portable one is always forced once.
class AESEngines : public testing::TestWithParam<TAESEngine> {
protected:
  void SetUp() override {
    // The skip returns from SetUp and the test body does not run. It has to come first, because
    // without AES-NI the assertion on the active engine could not hold.
    if (GetParam() == TAESEngine::aeAESNI && !AESNIAvailable()) GTEST_SKIP() << "no AES-NI";
    ForcePortableAES(GetParam() == TAESEngine::aePortable);
    // Without this a test could pass on the wrong engine under the right name.
    ASSERT_EQ(ActiveAESEngine(), GetParam());
  }
  // Runs after skipped and failed tests too, so a forced engine does not leak into the AESCBC
  // tests.
  void TearDown() override { ForcePortableAES(false); }
};

INSTANTIATE_TEST_SUITE_P(, AESEngines, testing::Values(TAESEngine::aePortable, TAESEngine::aeAESNI),
                         [](const testing::TestParamInfo<TAESEngine>& engine) {
                           return engine.param == TAESEngine::aePortable ? "Portable" : "AESNI";
                         });

TEST_P(AESEngines, Fips197AppendixC3) {
  const TAES256 aes(kFipsKey);
  EXPECT_EQ(aes.Engine(), GetParam());
  TBytes block = FromHex("00112233445566778899aabbccddeeff");
  aes.EncryptECB(block.data(), block.data(), 1);
  EXPECT_EQ(ToHex(block), "8ea2b7ca516745bfeafc49904b496089");
  aes.DecryptECB(block.data(), block.data(), 1);
  EXPECT_EQ(ToHex(block), "00112233445566778899aabbccddeeff");
}

TEST_P(AESEngines, ManyBlocksAtOnceEqualOneAtATime) {
  // 19 blocks: more than one run of parallel lanes plus a remainder.
  const std::string plain = PseudoRandomBytes(19 * 16, 2);
  const TAES256 aes(kFipsKey);
  TBytes all = ToBytes(plain), single = all;
  // DecryptCBC leaves the last cipher block here, which lets nineteen single-block calls continue
  // one another like one long call.
  TAESBlock chain{}, singleChain{};
  aes.DecryptCBC(chain, all.data(), all.data(), 19);
  for (size_t i = 0; i < 19; ++i) aes.DecryptCBC(singleChain, single.data() + 16 * i, single.data() + 16 * i, 1);
  EXPECT_EQ(all, single);
  EXPECT_EQ(chain, singleChain);
  aes.EncryptECB(all.data(), all.data(), 19);
  for (size_t i = 0; i < 19; ++i) aes.EncryptECB(single.data() + 16 * i, single.data() + 16 * i, 1);
  EXPECT_EQ(all, single);
}

// Chains of all lengths (none, shorter and longer than the others, more chains than lanes),
// in place or not, from zero and other IVs; first only as far as the first chain needs, then
// the rest of the way.
TEST_P(AESEngines, ChainsSideBySideEqualEachAlone) {
  const TAES256 aes(kFipsKey);
  const size_t lengths[] = {100, 0, 1, 2, 7, 8, 9, 1000, 3, 0, 64, 1};
  std::vector<TBytes> plains, outs;
  std::vector<TAES256::TChain> chains;
  for (size_t i = 0; i < 70; ++i) {
    // Twelve base lengths repeat over 70 chains and grow by one per round: chain 7 has 1000
    // blocks, chain 12 has 100 + 1 = 101 and chain 13 has 0 + 1 = 1.
    const size_t blocks = lengths[i % std::size(lengths)] + (i / std::size(lengths));
    plains.push_back(ToBytes(PseudoRandomBytes(16 * blocks, static_cast<int>(i))));
    // Every third chain works in place, so its output starts as a copy of the plain text and
    // plains stays intact for the comparison at the end.
    outs.push_back(i % 3 == 0 ? plains.back() : TBytes(16 * blocks, 0));
  }
  // A separate loop, because the chains keep raw pointers into the buffers of plains and outs,
  // which must not change any more.
  for (size_t i = 0; i < plains.size(); ++i) {
    TAES256::TChain chain{.In = i % 3 == 0 ? outs[i].data() : plains[i].data(), .Out = outs[i].data(),
                          .Blocks = plains[i].size() / 16};
    // For example, chain 17 sets byte 1 to 17. The check below rebuilds the IV by the same rule.
    if (i % 2 == 1) chain.IV[i % 16] = static_cast<uint8_t>(i);
    chains.push_back(chain);
  }
  // With true the call may stop once chain 0, of 100 blocks, is done. Each chain keeps its own
  // pointers, IV and remaining blocks, so the next call resumes where this one stopped.
  aes.EncryptCBCChains(chains, true);
  EXPECT_EQ(chains[0].Blocks, 0u);
  EXPECT_GT(chains[7].Blocks, 0u);  // 1000 blocks: not through when the first is
  aes.EncryptCBCChains(chains);
  for (size_t i = 0; i < plains.size(); ++i) {
    SCOPED_TRACE("chain " + std::to_string(i));
    TAESBlock iv{};
    if (i % 2 == 1) iv[i % 16] = static_cast<uint8_t>(i);
    TBytes alone(plains[i].size());
    aes.EncryptCBC(iv, plains[i].data(), alone.data(), plains[i].size() / 16);
    EXPECT_EQ(outs[i], alone);
    EXPECT_EQ(chains[i].IV, iv);
    EXPECT_EQ(chains[i].Blocks, 0u);
    EXPECT_EQ(chains[i].Out, outs[i].data() + outs[i].size());
  }
}

TEST_P(AESEngines, BothEnginesAgree) {
  const std::string plain = PseudoRandomBytes(16 * 40, 3);
  TBytes mine = EncryptBytesCBC(ToBytes(plain), ToBytes(PseudoRandomBytes(32, 4)));
  // Changes engines between encryption and decryption: for AESNI the condition is true and forces
  // the portable one, for Portable it is false and lets AES-NI take over where the machine has it.
  ForcePortableAES(GetParam() != TAESEngine::aePortable);
  EXPECT_EQ(DecryptBytesCBC(mine, ToBytes(PseudoRandomBytes(32, 4))), ToBytes(plain));
}

// Encrypts the whole text under the zero IV. The result is zero-padded to whole blocks and has no
// length prefix; empty text gives an empty result.
TBytes EncryptStream(const std::string& plain, const TBytes& key) {
  TMemoryStream source(plain), dest;
  EncryptStreamCBC(source, key, kZeroIV, nullptr, nullptr, dest, 0);
  return dest.Bytes();
}

TEST_P(AESEngines, StreamRoundTripAndSizes) {
  for (size_t size : {0, 1, 15, 16, 17, 100, 4096, 70000, 200003}) {
    SCOPED_TRACE(size);
    const std::string plain = PseudoRandomBytes(size, size);
    const TBytes cipher = EncryptStream(plain, kFipsKey);
    // Rounds up to whole blocks: 0 stays 0, 17 becomes 32 and 200003 becomes 200016.
    ASSERT_EQ(cipher.size(), (size + 15) / 16 * 16);
    TMemoryStream source(ToString(cipher)), dest;
    DecryptStreamCBC(source, kFipsKey, kZeroIV, nullptr, nullptr, dest, 0);
    std::string expected = plain;
    expected.resize(cipher.size(), '\0');  // zero padding comes back as data
    EXPECT_EQ(dest.Data(), expected);
  }
}

TEST(AESCBC, IVChainsIntoTheFirstBlock) {
  const std::string plain(32, 'p');
  TAESIV iv{};
  iv[0] = 1;
  TMemoryStream source(plain), zeroIV, otherIV;
  EncryptStreamCBC(source, kFipsKey, kZeroIV, nullptr, nullptr, zeroIV, 0);
  // The first call has already read the source; the count of 0 makes this one start over from the
  // beginning.
  EncryptStreamCBC(source, kFipsKey, iv, nullptr, nullptr, otherIV, 0);
  EXPECT_NE(zeroIV.Data().substr(0, 16), otherIV.Data().substr(0, 16));
  TMemoryStream back;
  otherIV.SetPosition(0);
  DecryptStreamCBC(otherIV, kFipsKey, iv, nullptr, nullptr, back, 0);
  EXPECT_EQ(back.Data(), plain);
}

TEST(AESCBC, EqualFirstBlocksUnderTheZeroIVGiveEqualCipherBlocks) {
  const TBytes a = EncryptStream(std::string(16, 'x') + "one", kFipsKey);
  const TBytes b = EncryptStream(std::string(16, 'x') + "two", kFipsKey);
  EXPECT_TRUE(std::equal(a.begin(), a.begin() + 16, b.begin()));
  EXPECT_NE(a, b);
}

// A count of 0 ignores the position, while a positive count starts there and shrinks to what is
// left: 40 from position 90 of 100 becomes 10 bytes, padded to one block.
TEST(AESCBC, CountRules) {
  const std::string plain = PseudoRandomBytes(100, 5);
  struct TCase {
    int64_t Position;
    int64_t Count;
    size_t From, Length;  // the plain bytes that end up encrypted
  };
  const TCase cases[] = {
      {50, 0, 0, 100},    // 0: whole source from its start
      {10, 20, 10, 20},   // from the position
      {90, 40, 90, 10},   // cut to what is left
      {100, 16, 0, 0},    // nothing left
  };
  for (const TCase& c : cases) {
    TMemoryStream source(plain), dest;
    source.SetPosition(c.Position);
    EncryptStreamCBC(source, kFipsKey, kZeroIV, nullptr, nullptr, dest, c.Count);
    EXPECT_EQ(dest.Bytes(), EncryptStream(plain.substr(c.From, c.Length), kFipsKey)) << c.Position << "/" << c.Count;
  }
}

TEST(AESCBC, ProgressAboutEveryPercentWithTheContext) {
  for (int64_t size : {0, 16, 1000, 1 << 20}) {
    SCOPED_TRACE(size);
    std::vector<int64_t> reports;
    int context = 0;
    const TAESProgress progress = [&](int64_t done, void* ctx) {
      EXPECT_EQ(ctx, &context);
      reports.push_back(done);
    };
    TMemoryStream source(std::string(static_cast<size_t>(size), 'a')), dest;
    EncryptStreamCBC(source, kFipsKey, kZeroIV, progress, &context, dest, 0);
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.front(), 0);
    // Progress counts plain bytes without the padding, so 1000 ends at 1000 and not at 1008.
    EXPECT_EQ(reports.back(), size);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    if (size >= 1000) {
      // One percent of 1000 bytes is less than a 16-byte block, and that text has only 63 blocks,
      // so the lower bound has to lie below 100.
      EXPECT_GE(reports.size(), 60u);
      EXPECT_LE(reports.size(), 110u);
    }
  }
}

// 40 bytes are two and a half blocks. The size is checked before data moves, as the empty
// destination and the unmoved source show.
TEST(AESCBC, DecryptionCountMustBeWholeBlocks) {
  TMemoryStream source(std::string(40, 'c')), dest;
  int calls = 0;
  try {
    DecryptStreamCBC(source, kFipsKey, kZeroIV, [&](int64_t, void*) { ++calls; }, nullptr, dest, 0);
    FAIL();
  } catch (const EAESError& e) {
    EXPECT_STREQ(e.what(), "Invalid buffer size for decryption");
  }
  EXPECT_EQ(dest.Size(), 0);
  EXPECT_EQ(source.Position(), 0);
}

// Claims more bytes than it delivers, like a file cut short under the reader.
class TShortSource : public TMemoryStream {
public:
  using TMemoryStream::TMemoryStream;
  int64_t Size() override { return TMemoryStream::Size() + 20; }
};

// Accepts only a limited number of bytes, like a full disk.
class TFullDest : public TMemoryStream {
public:
  explicit TFullDest(size_t room) : FRoom(room) {}
  // Takes what still fits and returns that smaller count, by which the caller can tell the write
  // fell short. The room shrinks across calls.
  size_t Write(const void* buffer, size_t count) override {
    const size_t n = std::min(count, FRoom);
    FRoom -= n;
    return TMemoryStream::Write(buffer, n);
  }

private:
  size_t FRoom;
};

TEST(AESCBC, ShortTransfersAreStreamErrors) {
  // FAIL returns only from this lambda, so the cases after a failed one still run.
  auto expectError = [](auto operation, const char* message) {
    try {
      operation();
      FAIL() << message;
    } catch (const EAESError& e) {
      EXPECT_STREQ(e.what(), message);
    }
  };
  expectError([] {
    TShortSource source(std::string(37, 's'));
    TMemoryStream dest;
    EncryptStreamCBC(source, kFipsKey, kZeroIV, nullptr, nullptr, dest, 0);
  }, "Stream read error");
  expectError([] {
    // The claimed size has to be a multiple of 16, or the whole-block check would fail first with
    // a different message.
    TShortSource source(std::string(44, 's'));  // 64 claimed
    TMemoryStream dest;
    DecryptStreamCBC(source, kFipsKey, kZeroIV, nullptr, nullptr, dest, 0);
  }, "Stream read error");
  expectError([] {
    TMemoryStream source(std::string(100, 's'));
    TFullDest dest(50);
    EncryptStreamCBC(source, kFipsKey, kZeroIV, nullptr, nullptr, dest, 0);
  }, "Stream write error");
}

TEST(AESCBC, BytesCarryTheirLength) {
  const TBytes plain = ToBytes(PseudoRandomBytes(36, 6));
  const TBytes cipher = EncryptBytesCBC(plain, kFipsKey);
  // 36 bytes pad to 48, and the 8-byte prefix makes 56. The prefix is the plain length, low byte
  // first, and 36 is 0x24.
  ASSERT_EQ(cipher.size(), 56u);
  EXPECT_EQ(ToHex(std::span(cipher).first(8)), "2400000000000000");
  EXPECT_EQ(DecryptBytesCBC(cipher, kFipsKey), plain);
  EXPECT_EQ(TBytes(cipher.begin() + 8, cipher.end()), EncryptStream(ToString(plain), kFipsKey));
  // Empty input gets no prefix at all, and empty cipher bytes open to nothing.
  EXPECT_TRUE(EncryptBytesCBC({}, kFipsKey).empty());
  EXPECT_TRUE(DecryptBytesCBC({}, kFipsKey).empty());
  EXPECT_EQ(EncryptBytesCBC(ToBytes("x"), kFipsKey).size(), 24u);
  EXPECT_EQ(EncryptBytesCBC(TBytes(100), kFipsKey).size(), 120u);
}

// The five-byte key acts like itself followed by 27 zero bytes, and of the 100-byte key only the
// first 32 bytes count.
TEST(AESCBC, KeyMaterialIsCutOrZeroPaddedTo32Bytes) {
  const TBytes plain = ToBytes("key material");
  const TBytes longKey = ToBytes(PseudoRandomBytes(100, 7));
  EXPECT_EQ(EncryptBytesCBC(plain, longKey), EncryptBytesCBC(plain, std::span(longKey).first(32)));
  TBytes shortKey = ToBytes("12345"), padded = shortKey;
  padded.resize(32, 0);
  EXPECT_EQ(EncryptBytesCBC(plain, shortKey), EncryptBytesCBC(plain, padded));
  EXPECT_NE(EncryptBytesCBC(plain, shortKey), EncryptBytesCBC(plain, longKey));
}

TEST(AESCBC, DamagedBytesAreRejected) {
  const TBytes good = EncryptBytesCBC(ToBytes(PseudoRandomBytes(20, 8)), kFipsKey);  // 8 + 32
  // Replaces the length prefix and leaves the cipher blocks alone. Going through the unsigned type
  // turns -1 into eight 0xFF bytes.
  auto withPrefix = [&](int64_t length) {
    TBytes damaged = good;
    for (int i = 0; i < 8; ++i) damaged[i] = static_cast<uint8_t>(static_cast<uint64_t>(length) >> (8 * i));
    return damaged;
  };
  const std::vector<TBytes> cases = {
      TBytes(good.begin(), good.end() - 1),  // not whole blocks
      TBytes(good.begin(), good.begin() + 5),  // not even a prefix
      TBytes(48, 0),                         // 8 + 40
      withPrefix(33),                        // longer than the decrypted bytes
      withPrefix(-1),
  };
  for (const TBytes& damaged : cases) {
    try {
      DecryptBytesCBC(damaged, kFipsKey);
      FAIL() << ToHex(damaged);
    } catch (const EAESError& e) {
      EXPECT_STREQ(e.what(), "Invalid buffer size for decryption");
    }
  }
  // 32 is the largest length two blocks can carry, so here the padding comes back as data.
  EXPECT_EQ(DecryptBytesCBC(withPrefix(32), kFipsKey).size(), 32u);
  EXPECT_TRUE(DecryptBytesCBC(TBytes(8, 0), kFipsKey).empty());
}

}  // namespace
}  // namespace pakton
