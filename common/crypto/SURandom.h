#pragma once
// Random bytes: AES-256 in counter mode, keyed from the operating system's generator.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "crypto/AES256.h"

namespace pakton {

class TSUBaseRandomGenerator {
public:
  virtual ~TSUBaseRandomGenerator() = default;
  // Fills size bytes at p.
  virtual void Generate(void* p, size_t size) = 0;
};

// 128-bit counter as four 32-bit words, least significant first.
using TInt128 = std::array<uint32_t, 4>;
void IncrementInt128(TInt128& value);

// Thread-safe: each Generate call takes its own run of counter values.
class TSUFastRandomGenerator : public TSUBaseRandomGenerator {
public:
  // Keyed with the SHA-256 digest of bytes from getrandom(2).
  TSUFastRandomGenerator();
  // A known key, for reproducible output (tests); never for secrets.
  explicit TSUFastRandomGenerator(std::span<const uint8_t> key);

  // A partial last block still consumes a whole counter value.
  void Generate(void* p, size_t size) override;

private:
  TAES256 FExpandedKey;
  TInt128 FCounter{};
  std::mutex FCS;
};

// Base of components that consume randomness. A replacement generator is held weakly: once
// it is destroyed the component falls back to its own default generator. With
// OwnRandomGenerator the component keeps the replacement alive and releases it when it ends.
class TSURandomBasedComponent {
public:
  TSURandomBasedComponent();
  virtual ~TSURandomBasedComponent() = default;
  TSURandomBasedComponent(const TSURandomBasedComponent&) = delete;
  TSURandomBasedComponent& operator=(const TSURandomBasedComponent&) = delete;

  // The replacement while it lives, else the default.
  std::shared_ptr<TSUBaseRandomGenerator> RandomGenerator() const;
  // nullptr goes back to the default.
  virtual void SetRandomGenerator(std::shared_ptr<TSUBaseRandomGenerator> generator);

  bool OwnRandomGenerator() const { return FOwnRandomGenerator; }
  void SetOwnRandomGenerator(bool own);

private:
  std::shared_ptr<TSUBaseRandomGenerator> FDefaultRandomGenerator;
  std::weak_ptr<TSUBaseRandomGenerator> FRandomGenerator;
  std::shared_ptr<TSUBaseRandomGenerator> FOwnedRandomGenerator;  // set while owned
  bool FOwnRandomGenerator = false;
};

}  // namespace pakton
