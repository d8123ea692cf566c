// The ZIP central-directory reader on arbitrary bytes: no crash, no hang, and every name it
// hands out is valid UTF-8 with "\" as its only separator.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "archives/ZipDirectory.h"
#include "platform/Unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto readAt = [&](uint64_t offset, void* buffer, size_t count) -> size_t {
    if (offset >= size) return 0;
    const size_t n = count < size - offset ? count : static_cast<size_t>(size - offset);
    std::memcpy(buffer, data + offset, n);
    return n;
  };
  pakton::ListZipEntryNames(size, readAt, [](const std::string& name) {
    if (!pakton::IsValidUtf8(name) || name.find('/') != std::string::npos) std::abort();
    return true;
  });
  return 0;
}
