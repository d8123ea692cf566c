// A byte-array cipher value as a package stores it, and the Base64 text it travels in.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "crypto/AESCBC.h"
#include "crypto/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  const std::span<const uint8_t> key = input.first(std::min<size_t>(size, 5));  // short keys are padded
  for (const pakton::TBytes& value :
       {pakton::TBytes(input.begin(), input.end()),
        pakton::Base64DecodeToBytes(std::string_view(reinterpret_cast<const char*>(data), size))}) {
    try {
      const pakton::TSecretBytes plain = pakton::DecryptBytesCBC(value, key);
      if (plain.size() + 8 > value.size() && !value.empty()) __builtin_trap();
    } catch (const pakton::EAESError&) {
      // A damaged value: the one error this reader may give.
    }
  }
  return 0;
}
