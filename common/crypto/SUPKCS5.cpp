/*
 * Stretches a password into dkLen bytes, block by block. Each block chains HMACs under one
 * prepared key and XORs all their results together.
 */
#include "crypto/SUPKCS5.h"

#include <algorithm>

#include "crypto/SUGeneral.h"
#include "crypto/SUHMAC.h"
#include "platform/Endian.h"

namespace pakton {

TBytes Pbkdf2Sha256(std::string_view password, std::span<const uint8_t> salt, uint32_t iterations,
                    size_t dkLen) {
  // Rounds up: 40 bytes need 2 blocks, and 0 bytes need none and give an empty result.
  const uint64_t blocks = (uint64_t{dkLen} + kSha256DigestSize - 1) / kSha256DigestSize;
  if (blocks > 0xFFFFFFFFu) throw ESUException("Overflow");
  const THmacSha256 hmac(std::span(reinterpret_cast<const uint8_t*>(password.data()), password.size()));

  TBytes message(salt.begin(), salt.end());
  message.resize(salt.size() + 4);
  TWipeOnExit wipeMessage(message);
  TBytes out;
  out.reserve(blocks * kSha256DigestSize);
  TSha256Digest u, t;
  for (uint32_t block = 1; block <= blocks; ++block) {
    // Only the last four bytes change between blocks; the salt before them stays.
    endian::StoreBE32(message.data() + salt.size(), block);
    u = hmac.Mac(message.data(), message.size());
    t = u;
    // Starts at 1 because u already holds the first result.
    for (uint32_t i = 1; i < iterations; ++i) {
      u = hmac.Mac(u.data(), u.size());
      for (size_t j = 0; j < t.size(); ++j) t[j] ^= u[j];
    }
    out.insert(out.end(), t.begin(), t.end());
  }
  SecureWipe(u);
  SecureWipe(t);
  out.resize(dkLen);
  return out;
}

}  // namespace pakton
