// A generator specification comes from a command line or a command file: any text must
// end in a specification, never in a crash or an endless loop.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "GeneratorRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const pakton::TGenerator generator =
      pakton::ParseGeneratorRequest(std::string_view(reinterpret_cast<const char*>(data), size));
  if (generator.SepAfter < 0 || generator.SepAfter > 9) __builtin_trap();
  return 0;
}
