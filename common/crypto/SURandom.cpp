/*
 * Produces random bytes by encrypting a running counter with AES, and lets components swap in
 * another generator. The default key is a hash of system random bytes and is wiped once the cipher
 * has taken it. Components look their generator up on each request, so a replacement that has gone
 * away gives way to the default.
 */
#include "crypto/SURandom.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "crypto/SUGeneral.h"
#include "crypto/SUSHA256.h"
#include "platform/Bytes.h"
#include "platform/SystemRandom.h"

namespace pakton {
namespace {

// The generator's key: SHA-256 of fresh bytes from the kernel's generator, wiped after use.
struct TSeedKey {
  TSha256Digest Key;

  TSeedKey() {
    uint8_t seed[64];
    try {
      SystemRandomBytes(seed, sizeof seed);
    } catch (const EPaktonError&) {
      // Callers of this unit see its own error type, whatever the system source threw.
      throw ESUException("No random seed available");
    }
    Key = Sha256Digest(seed, sizeof seed);
    SecureWipe(seed, sizeof seed);
  }
  ~TSeedKey() { SecureWipe(Key); }
  TSeedKey(const TSeedKey&) = delete;
  TSeedKey& operator=(const TSeedKey&) = delete;
};

// Counter blocks encrypted per batch.
constexpr size_t kBatchBlocks = 16;

}  // namespace

void IncrementInt128(TInt128& value) {
  // Carries into the next word only on wrap: {0xFFFFFFFF, 0, 0, 0} becomes {0, 1, 0, 0}.
  for (uint32_t& word : value)
    if (++word != 0) break;
}

// The temporary key lives until the delegated constructor has finished, so the span stays valid
// throughout.
TSUFastRandomGenerator::TSUFastRandomGenerator() : TSUFastRandomGenerator(TSeedKey().Key) {}

TSUFastRandomGenerator::TSUFastRandomGenerator(std::span<const uint8_t> key) : FExpandedKey(key) {}

void TSUFastRandomGenerator::Generate(void* p, size_t size) {
  auto* out = static_cast<uint8_t*>(p);
  uint8_t blocks[kBatchBlocks * kAESBlockSize];
  const std::lock_guard lock(FCS);
  while (size > 0) {
    // A request for 300 bytes takes 16 blocks, then 3 for the remaining 44; the last 4 bytes are
    // discarded.
    const size_t count = std::min(kBatchBlocks, (size + kAESBlockSize - 1) / kAESBlockSize);
    for (size_t i = 0; i < count; ++i) {
      // The counter as it lies in memory: four little-endian words, least significant first.
      for (size_t w = 0; w < FCounter.size(); ++w)
        for (size_t b = 0; b < 4; ++b)
          blocks[i * kAESBlockSize + 4 * w + b] = static_cast<uint8_t>(FCounter[w] >> (8 * b));
      IncrementInt128(FCounter);
    }
    FExpandedKey.EncryptECB(blocks, blocks, count);
    const size_t take = std::min(size, count * kAESBlockSize);
    std::memcpy(out, blocks, take);
    out += take;
    size -= take;
  }
  SecureWipe(blocks, sizeof blocks);
}

TSURandomBasedComponent::TSURandomBasedComponent()
    : FDefaultRandomGenerator(std::make_shared<TSUFastRandomGenerator>()) {}

std::shared_ptr<TSUBaseRandomGenerator> TSURandomBasedComponent::RandomGenerator() const {
  if (auto replacement = FRandomGenerator.lock()) return replacement;
  return FDefaultRandomGenerator;
}

void TSURandomBasedComponent::SetRandomGenerator(std::shared_ptr<TSUBaseRandomGenerator> generator) {
  // The weak reference must be set first, as the next line may move the pointer away.
  FRandomGenerator = generator;
  FOwnedRandomGenerator = FOwnRandomGenerator ? std::move(generator) : nullptr;
}

void TSURandomBasedComponent::SetOwnRandomGenerator(bool own) {
  FOwnRandomGenerator = own;
  // Yields null if the replacement is already gone. Giving up ownership can end its life when
  // nobody else holds it.
  FOwnedRandomGenerator = own ? FRandomGenerator.lock() : nullptr;
}

}  // namespace pakton
