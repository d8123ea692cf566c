/*
 * Checks a random generator whose output is the AES-256 encryption of a running counter, so under
 * a fixed key the expected blocks can be computed separately and compared. The carry of the
 * 128-bit counter comes first, then how calls of different sizes and from several threads use up
 * counter values. The last tests cover a component that hands out a default generator or a
 * replacement, and how long it keeps the replacement alive.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "CryptoTestSupport.h"
#include "crypto/AES256.h"
#include "crypto/SURandom.h"
#include "crypto/Salt.h"

namespace pakton {
namespace {

using test::FromHex;

const TBytes kKey = FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

// The generator's output block for one counter value.
TAESBlock CounterBlock(uint32_t counter) {
  TAESBlock block{};
  // The counter goes little-endian into the first four bytes and the other twelve stay zero: 258
  // gives 02 01 00 00. Encryption then happens in place.
  for (int b = 0; b < 4; ++b) block[b] = static_cast<uint8_t>(counter >> (8 * b));
  TAES256(kKey).EncryptECB(block.data(), block.data(), 1);
  return block;
}

TEST(IncrementInt128, CarriesThroughAllWords) {
  struct TCase {
    TInt128 Before, After;
  };
  // Word 0 is the least significant. A carry stops at the first word that isn't full, so 7 becomes
  // 8 in the third case, and a full counter wraps to zero.
  const TCase cases[] = {
      {{0, 0, 0, 0}, {1, 0, 0, 0}},
      {{0xFFFFFFFF, 0, 0, 0}, {0, 1, 0, 0}},
      {{0xFFFFFFFF, 0xFFFFFFFF, 7, 0}, {0, 0, 8, 0}},
      {{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, {0, 0, 0, 0}},
  };
  for (const TCase& c : cases) {
    TInt128 value = c.Before;
    IncrementInt128(value);
    EXPECT_EQ(value, c.After);
  }
}

TEST(TSUFastRandomGenerator, OutputIsTheEncryptedCounter) {
  TSUFastRandomGenerator pieces(kKey), whole(kKey);
  uint8_t a[32], b[32];
  pieces.Generate(a, 16);
  pieces.Generate(a + 16, 16);
  whole.Generate(b, 32);
  EXPECT_TRUE(std::equal(a, a + 32, b));
  EXPECT_TRUE(std::equal(a, a + 16, CounterBlock(0).begin()));
  EXPECT_TRUE(std::equal(a + 16, a + 32, CounterBlock(1).begin()));
}

// 17 bytes take counters 0 and 1; the 15 unused bytes of block 1 are dropped, so the next call
// starts at 2. The empty call uses no counter, which leaves 3 for the last one.
TEST(TSUFastRandomGenerator, PartialBlockUsesUpItsCounter) {
  TSUFastRandomGenerator generator(kKey);
  uint8_t p[17], q[16];
  generator.Generate(p, 17);
  generator.Generate(q, 16);
  EXPECT_EQ(p[16], CounterBlock(1)[0]);
  EXPECT_TRUE(std::equal(q, q + 16, CounterBlock(2).begin()));
  generator.Generate(nullptr, 0);
  generator.Generate(q, 16);
  EXPECT_TRUE(std::equal(q, q + 16, CounterBlock(3).begin()));
}

TEST(TSUFastRandomGenerator, ThreadsNeverShareACounterValue) {
  TSUFastRandomGenerator generator(kKey);
  constexpr int kThreads = 4, kCalls = 500;
  // Sized before the threads start, so a thread appends only to its own inner vector and needs no
  // lock.
  std::vector<std::vector<TAESBlock>> drawn(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        TAESBlock block;
        generator.Generate(block.data(), block.size());
        drawn[t].push_back(block);
      }
    });
  for (std::thread& thread : threads) thread.join();
  std::set<TAESBlock> all, expected;
  for (const auto& blocks : drawn) all.insert(blocks.begin(), blocks.end());
  for (uint32_t counter = 0; counter < kThreads * kCalls; ++counter) expected.insert(CounterBlock(counter));
  // Equal sets mean that the 2000 blocks came from counters 0 to 1999; a value drawn twice would
  // leave another one missing.
  EXPECT_EQ(all, expected);
}

TEST(TSUFastRandomGenerator, EveryGeneratorIsSeededAfresh) {
  std::set<std::string> salts;
  for (int i = 0; i < 20; ++i) salts.insert(ToString(NewSalt(20)));
  EXPECT_EQ(salts.size(), 20u);
  EXPECT_EQ(NewSalt(20).size(), 20u);
}

class TCountingGenerator : public TSUBaseRandomGenerator {
public:
  void Generate(void* p, size_t size) override {
    std::fill_n(static_cast<uint8_t*>(p), size, 0x42);
    ++Calls;
  }
  int Calls = 0;
};

TEST(TSURandomBasedComponent, FallsBackWhenTheReplacementEnds) {
  TSURandomBasedComponent component;
  const auto defaultGenerator = component.RandomGenerator();
  ASSERT_NE(defaultGenerator, nullptr);
  auto replacement = std::make_shared<TCountingGenerator>();
  component.SetRandomGenerator(replacement);
  EXPECT_EQ(component.RandomGenerator(), replacement);
  uint8_t byte;
  component.RandomGenerator()->Generate(&byte, 1);
  EXPECT_EQ(replacement->Calls, 1);
  // The component doesn't own the replacement by default, so releasing the last outside pointer
  // ends it and the default comes back.
  replacement.reset();
  EXPECT_EQ(component.RandomGenerator(), defaultGenerator);
  component.SetRandomGenerator(std::make_shared<TCountingGenerator>());
  EXPECT_EQ(component.RandomGenerator(), defaultGenerator);  // nobody kept it alive
  component.SetRandomGenerator(nullptr);
  EXPECT_EQ(component.RandomGenerator(), defaultGenerator);
}

TEST(TSURandomBasedComponent, AnOwnedReplacementLivesAndEndsWithTheComponent) {
  // A weak pointer watches the replacement without keeping it alive; after the move the component
  // is its only holder.
  std::weak_ptr<TSUBaseRandomGenerator> watch;
  {
    TSURandomBasedComponent component;
    EXPECT_FALSE(component.OwnRandomGenerator());
    component.SetOwnRandomGenerator(true);
    auto replacement = std::make_shared<TCountingGenerator>();
    watch = replacement;
    component.SetRandomGenerator(std::move(replacement));
    EXPECT_EQ(component.RandomGenerator(), watch.lock());
  }
  EXPECT_TRUE(watch.expired());

  // Giving up ownership later leaves the replacement to its other holders.
  TSURandomBasedComponent component;
  auto replacement = std::make_shared<TCountingGenerator>();
  watch = replacement;
  component.SetRandomGenerator(replacement);
  // Ownership switched on after the replacement was set must still take hold of it; switching it
  // off later drops the last reference.
  component.SetOwnRandomGenerator(true);
  replacement.reset();
  EXPECT_FALSE(watch.expired());
  component.SetOwnRandomGenerator(false);
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace pakton
