#pragma once
// AES-256-CBC over streams and byte arrays, with zero padding. The byte-array form puts the
// plain length (int64, little-endian) in front so the padding can be removed exactly.

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "crypto/AES256.h"
#include "platform/Bytes.h"
#include "platform/Errors.h"
#include "platform/SecretBytes.h"
#include "platform/Stream.h"

namespace pakton {

// "Stream read error", "Stream write error" or "Invalid buffer size for decryption".
class EAESError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

// Called with 0 first, then about every 1 % of the bytes, and with the full count at the end.
using TAESProgress = std::function<void(int64_t bytesDone, void* context)>;
using TAESIV = std::array<uint8_t, 16>;
inline constexpr TAESIV kZeroIV{};

// count 0: the whole source, from position 0. Otherwise at most the bytes from the source's
// position to its end. Writes 16 * ceil(count / 16) bytes at dest's position.
void EncryptStreamCBC(TStream& source, std::span<const uint8_t> key, const TAESIV& iv,
                      const TAESProgress& progress, void* context, TStream& dest, int64_t count);
// The same with a key already expanded, for many streams under one key.
void EncryptStreamCBC(TStream& source, const TAES256& cipher, const TAESIV& iv, const TAESProgress& progress,
                      void* context, TStream& dest, int64_t count);
// Same count rule; count must be a whole number of blocks. Writes count bytes, padding included.
void DecryptStreamCBC(TStream& source, std::span<const uint8_t> key, const TAESIV& iv,
                      const TAESProgress& progress, void* context, TStream& dest, int64_t count);

// Empty plain gives an empty result; otherwise 8 + 16 * ceil(n / 16) bytes.
TBytes EncryptBytesCBC(std::span<const uint8_t> plain, std::span<const uint8_t> key);
TBytes EncryptBytesCBC(std::span<const uint8_t> plain, const TAES256& cipher);
// Empty input gives an empty result. A damaged value (no whole blocks, a stored length outside
// the decrypted bytes) throws "Invalid buffer size for decryption".
TSecretBytes DecryptBytesCBC(std::span<const uint8_t> cipher, std::span<const uint8_t> key);

}  // namespace pakton
