#pragma once
// Bytes from the operating system's random generator, the one source of seeds and keys.

#include <cstddef>

namespace pakton {

// Fills buffer completely; throws EPaktonError when the system has no generator to offer.
void SystemRandomBytes(void* buffer, size_t size);

}  // namespace pakton
