#pragma once
// SHA-256 (FIPS 180-4): seeds the random generator and keys HMAC inside PBKDF2.

#include <array>
#include <cstddef>
#include <cstdint>

namespace pakton {

inline constexpr size_t kSha256BlockSize = 64;
inline constexpr size_t kSha256DigestSize = 32;

using TSha256Digest = std::array<uint8_t, kSha256DigestSize>;

struct TSha256Context {
  uint64_t Count;  // bytes hashed so far
  std::array<uint8_t, kSha256BlockSize> Buffer;
  uint32_t BufferLength;  // bytes waiting in Buffer
  std::array<uint32_t, 8> State;
};

void Sha256Init(TSha256Context& ctx);
void Sha256Update(TSha256Context& ctx, const void* data, size_t length);
// Returns the digest and wipes the context.
TSha256Digest Sha256Final(TSha256Context& ctx);
TSha256Digest Sha256Digest(const void* data, size_t length);

}  // namespace pakton
