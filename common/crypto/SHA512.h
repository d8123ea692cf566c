#pragma once
// SHA-512 (FIPS 180-4): the digest of the key table.

#include <cstddef>
#include <cstdint>

#include "crypto/Hash.h"

namespace pakton {

inline constexpr size_t kSha512BlockSize = 128;
inline constexpr size_t kSha512DigestSize = 64;
inline constexpr uint8_t kSha512AlgNum = 7;

void Sha512Init(THashContext& ctx);
void Sha512Update(THashContext& ctx, const void* data, size_t length);
// Both finals return the digest and wipe the context.
THashDigest Sha512Final(THashContext& ctx);
// Appends bitLen (0..7) message bits taken from the top of bData before finishing.
THashDigest Sha512FinalBits(THashContext& ctx, uint8_t bData, unsigned bitLen);
THashDigest Sha512Digest(const void* data, size_t length);
// Replaces digest by its own SHA-512, times times: the inner loop of key derivation.
void Sha512Iterate(THashDigest& digest, uint32_t times);

const THashDesc& Sha512Descriptor();

}  // namespace pakton
