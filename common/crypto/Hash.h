#pragma once
// Hash descriptors and the registry through which key derivation finds its digest by name.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pakton {

inline constexpr size_t kHashMaxBlockLen = 128;
inline constexpr size_t kHashMaxDigestLen = 64;

using THashState = std::array<uint64_t, 8>;
using THashBuffer = std::array<uint8_t, kHashMaxBlockLen>;
using THashDigest = std::array<uint8_t, kHashMaxDigestLen>;

struct THashContext {
  THashState Hash;
  std::array<uint32_t, 4> MLen;  // message length in bits, least significant word first
  THashBuffer Buffer;
  uint32_t Index;  // bytes waiting in Buffer
};

inline constexpr uint16_t kHashSig = 0x3D7A;
inline constexpr uint16_t kHashDescSize = 64;
inline constexpr uint32_t kHashDescVersion = 0x00010005;
inline constexpr int kHashMaxAlgNum = 10;

struct THashDesc {
  uint16_t HSig;
  uint16_t HDSize;
  uint32_t HDVersion;
  uint16_t HBlockLen;
  uint16_t HDigestlen;
  void (*HInit)(THashContext& ctx);
  void (*HFinal)(THashContext& ctx, THashDigest& digest);
  void (*HUpdateXL)(THashContext& ctx, const void* data, size_t length);
  uint8_t HAlgNum;
  std::string_view HName;
  const uint32_t* HPtrOID;
  uint16_t HLenOID;
  uint16_t HFill;
  // Finishes with 0..7 further message bits taken from the top of bData.
  void (*HFinalBit)(THashContext& ctx, THashDigest& digest, uint8_t bData, unsigned bitLen);
  uint32_t HReserved;
};

// Slots 0..10 indexed by algorithm number; a descriptor enters only when it is sound.
class THashRegistry {
public:
  // Ignores a missing or malformed descriptor and a number that is not its own.
  void Add(int number, const THashDesc* desc);
  // Letters a..z compare case-insensitively; "RMD160" means "RIPEMD160".
  const THashDesc* Find(std::string_view name) const;

private:
  std::array<const THashDesc*, kHashMaxAlgNum + 1> FSlots{};
};

// The process-wide registry; SHA-512 is registered as number 7 before first use.
THashRegistry& HashRegistry();
void HashRegistryAdd(int number, const THashDesc* desc);
const THashDesc* HashRegistryFind(std::string_view name);

// Digest of data through the descriptor into digest; leaves digest alone and returns false for a
// missing descriptor or a wrong signature.
bool HashDigestOf(const THashDesc* desc, const void* data, size_t length, THashDigest& digest);

}  // namespace pakton
