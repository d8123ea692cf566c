#pragma once
// HMAC-SHA-256 (RFC 2104).

#include <cstddef>
#include <cstdint>
#include <span>

#include "crypto/SUSHA256.h"

namespace pakton {

// A key prepared once for many MACs: PBKDF2 runs thousands of them under one key.
class THmacSha256 {
public:
  explicit THmacSha256(std::span<const uint8_t> key);
  ~THmacSha256();
  THmacSha256(const THmacSha256&) = delete;
  THmacSha256& operator=(const THmacSha256&) = delete;

  TSha256Digest Mac(const void* data, size_t length) const;

private:
  TSha256Context FInner;  // state after the inner pad
  TSha256Context FOuter;  // state after the outer pad
};

TSha256Digest Sha256Hmac(std::span<const uint8_t> key, std::span<const uint8_t> data);

// Compares MACs and tags in a time that does not depend on where they differ.
bool ConstantTimeEquals(std::span<const uint8_t> a, std::span<const uint8_t> b);

}  // namespace pakton
