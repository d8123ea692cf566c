// A stored protected value is read back from a file anyone may have damaged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>

#include "platform/DataProtection.h"

namespace {

pakton::TDataProtector& Protector() {
  static const std::filesystem::path folder = [] {
    char name[] = "/tmp/fuzz-protect-XXXXXX";
    return std::filesystem::path(::mkdtemp(name));
  }();
  static pakton::TDataProtector protector({folder / "protect.key", folder / "machine.key"});
  return protector;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& protector = Protector();
  static const bool keysMade = [&] {
    protector.Protect({}, false);
    protector.Protect({}, true);
    return true;
  }();
  (void)keysMade;
  try {
    protector.Unprotect(std::span(data, size));
  } catch (const pakton::ESUDataProtectionError&) {
  }
  return 0;
}
