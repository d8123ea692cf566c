/*
 * Computes HMAC-SHA-256 from two hash states prepared from the key, so that each MAC starts from
 * copies and need not process the key again. It also holds the comparison used for tags.
 */
#include "crypto/SUHMAC.h"

#include <algorithm>

#include "platform/Bytes.h"

namespace pakton {

THmacSha256::THmacSha256(std::span<const uint8_t> key) {
  std::array<uint8_t, kSha256BlockSize> pad{};
  TSha256Digest hashedKey;
  if (key.size() > kSha256BlockSize) {
    hashedKey = Sha256Digest(key.data(), key.size());
    // The span now points into hashedKey, which must stay intact until the copy below; shorter
    // keys keep the zero fill.
    key = hashedKey;
  }
  std::copy(key.begin(), key.end(), pad.begin());
  for (uint8_t& b : pad) b ^= 0x36;
  Sha256Init(FInner);
  Sha256Update(FInner, pad.data(), pad.size());
  // Cancels the inner pad and applies the outer one in a single step.
  for (uint8_t& b : pad) b ^= 0x36 ^ 0x5C;
  Sha256Init(FOuter);
  Sha256Update(FOuter, pad.data(), pad.size());
  SecureWipe(pad);
  SecureWipe(hashedKey);
}

THmacSha256::~THmacSha256() {
  SecureWipe(&FInner, sizeof FInner);
  SecureWipe(&FOuter, sizeof FOuter);
}

TSha256Digest THmacSha256::Mac(const void* data, size_t length) const {
  TSha256Context ctx = FInner;
  Sha256Update(ctx, data, length);
  TSha256Digest inner = Sha256Final(ctx);
  ctx = FOuter;
  Sha256Update(ctx, inner.data(), inner.size());
  SecureWipe(inner);
  return Sha256Final(ctx);
}

TSha256Digest Sha256Hmac(std::span<const uint8_t> key, std::span<const uint8_t> data) {
  return THmacSha256(key).Mac(data.data(), data.size());
}

bool ConstantTimeEquals(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  if (a.size() != b.size()) return false;
  // Volatile keeps the compiler from leaving the loop at the first difference.
  volatile uint8_t difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference = difference | (a[i] ^ b[i]);
  return difference == 0;
}

}  // namespace pakton
