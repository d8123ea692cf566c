/*
 * Fills a buffer from the system's preferred generator, in pieces where needed.
 */
#include "platform/SystemRandom.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstdint>

#include "platform/Errors.h"

namespace pakton {

void SystemRandomBytes(void* buffer, size_t size) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    // The call takes a 32-bit count, so a larger size_t is split into pieces of at most 1 GiB.
    const ULONG n = static_cast<ULONG>(std::min<size_t>(size, 1u << 30));
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes, n, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
      throw EPaktonError("No random bytes available");
    bytes += n;
    size -= n;
  }
}

}  // namespace pakton
