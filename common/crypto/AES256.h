#pragma once
// The AES-256 block cipher (FIPS 197, 14 rounds): AES-NI where the processor has it, a
// table-driven portable engine elsewhere.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pakton {

inline constexpr size_t kAESBlockSize = 16;
inline constexpr size_t kAESKeySize = 32;
inline constexpr int kAESRounds = 14;

using TAESBlock = std::array<uint8_t, kAESBlockSize>;

// Round keys in the standard byte order: round r is bytes [16 r, 16 r + 16).
struct TAESExpandedKey256 {
  alignas(16) std::array<uint8_t, (kAESRounds + 1) * kAESBlockSize> Bytes;
};

enum class TAESEngine { aePortable, aeAESNI };

bool AESNIAvailable();
// The engine new TAES256 objects use: AES-NI when available unless the portable one is forced.
TAESEngine ActiveAESEngine();
// Forces the portable engine (tests, benchmarks); false restores the automatic choice.
void ForcePortableAES(bool force);

// One key, expanded for both directions. Key material of any length: its first 32 bytes are
// the key, a shorter one is padded with zero bytes.
class TAES256 {
public:
  explicit TAES256(std::span<const uint8_t> key);
  ~TAES256();
  TAES256(const TAES256&) = delete;
  TAES256& operator=(const TAES256&) = delete;

  TAESEngine Engine() const { return FEngine; }

  // in and out may be the same buffer in every operation.
  void EncryptECB(const uint8_t* in, uint8_t* out, size_t blocks) const;
  void DecryptECB(const uint8_t* in, uint8_t* out, size_t blocks) const;
  // iv is the chaining value: on return it holds the last cipher block.
  void EncryptCBC(TAESBlock& iv, const uint8_t* in, uint8_t* out, size_t blocks) const;
  void DecryptCBC(TAESBlock& iv, const uint8_t* in, uint8_t* out, size_t blocks) const;

  // Encrypts several independent CBC chains, each as EncryptCBC would. Side by side they hide
  // the cipher's latency, which one chain cannot: several times the speed of one at a time.
  // In, Out, Blocks and IV say afterwards how far a chain got: all the way, or with firstOnly
  // as far as the others when the first is through, so that a caller can go on with them later.
  struct TChain {
    const uint8_t* In;
    uint8_t* Out;
    size_t Blocks;
    TAESBlock IV{};
  };
  void EncryptCBCChains(std::span<TChain> chains, bool firstOnly = false) const;

private:
  TAESExpandedKey256 FEncrypt;
  TAESExpandedKey256 FDecrypt;  // equivalent inverse cipher, in the order it is applied
  TAESEngine FEngine;
};

}  // namespace pakton
