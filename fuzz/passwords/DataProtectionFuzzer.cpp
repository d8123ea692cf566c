// A stored protected value is read back from a file anyone may have damaged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>

#include "passwords/DataProtection.h"

namespace {

// Plain storage, still valid when the exit handler runs.
char gKeyFolder[] = "/tmp/fuzz-protect-XXXXXX";

void RemoveKeyFolder() { std::filesystem::remove_all(gKeyFolder); }

// Both keys exist, so the fuzzer reaches the tag check and the decryption.
const pakton::TDataProtector& Protector() {
  static const pakton::TDataProtector protector = [] {
    if (!::mkdtemp(gKeyFolder)) std::abort();
    std::atexit(RemoveKeyFolder);
    const std::filesystem::path folder(gKeyFolder);
    pakton::TDataProtector made({folder / "protect.key", folder / "machine.key"});
    made.Protect({}, false);
    made.Protect({}, true);
    return made;
  }();
  return protector;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& protector = Protector();
  try {
    protector.Unprotect(std::span(data, size));
  } catch (const pakton::ESUDataProtectionError&) {
  }
  return 0;
}
