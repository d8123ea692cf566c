// A package's logo is outside input: any bytes must decode to a consistent picture or to
// none, never read outside the bytes.

#include <cstddef>
#include <cstdint>
#include <span>

#include "StubBitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto image = pakton::DecodeBitmap(std::span<const uint8_t>(data, size));
  if (image && image->Pixels.size() != static_cast<size_t>(image->Width) * image->Height * 3)
    __builtin_trap();
  return 0;
}
