#pragma once
// PBKDF2 with HMAC-SHA-256 (RFC 8018), for the deterministic password generator.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/Bytes.h"

namespace pakton {

// password is UTF-8. Fewer than one iteration counts as one.
// Throws ESUException "Overflow" when dkLen needs more than 2^32 - 1 blocks.
TBytes Pbkdf2Sha256(std::string_view password, std::span<const uint8_t> salt, uint32_t iterations,
                    size_t dkLen);

}  // namespace pakton
