#pragma once
// Passwords to keys, and the key-table entry that lets one password recover a package's
// master key.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/Bytes.h"
#include "platform/Errors.h"
#include "platform/SecretBytes.h"

namespace pakton {

class EKeyDerivationError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

inline constexpr size_t kMasterKeySize = 100;
inline constexpr size_t kKeyTableSaltSize = 20;
inline constexpr uint32_t kKeyTableIterations = 50000;
inline constexpr uint32_t kKeyTableCheckIterations = 1000;

// The creator takes the password as it stands; the stub trims what the recipient typed.
enum class TPasswordSide { psCreator, psStub };

// Removes every "-" (the stub first trims characters up to U+0020 at both ends); UTF-8 bytes.
TSecretBytes NormalizePassword(std::string_view text, TPasswordSide side);

// PBKDF1 with SHA-512 over secret and the first 8 salt bytes; the 64-byte result repeated to
// outLen bytes. Throws EKeyDerivationError for a secret over 65535 bytes or a salt under 8.
TSecretBytes DeriveKeySHA512(std::span<const uint8_t> secret, std::span<const uint8_t> salt,
                             size_t outLen, uint32_t iterations);
// MGF1 with SHA-512, counter from 0.
TSecretBytes MaskSHA512(std::span<const uint8_t> seed, size_t outLen);

struct TKeyTableEntry {
  TBytes SALT;   // 20 bytes
  TBytes EM;     // the master key under the password key: 120 bytes for 100
  TBytes CHECK;  // second salt and tag under the password key: 56 bytes
};

TKeyTableEntry MakeKeyTableEntry(std::string_view password, std::span<const uint8_t> masterKey);
// The master key, or none for a wrong password or an entry that cannot be one. Throws
// EAESError for a cipher value that is not whole blocks (a damaged package).
std::optional<TSecretBytes> OpenKeyTableEntry(std::string_view typed, const TKeyTableEntry& entry);

}  // namespace pakton
