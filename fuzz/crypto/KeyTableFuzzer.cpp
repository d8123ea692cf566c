// A key-table entry as a package brings it: the typed password and the Base64 texts of SALT,
// EM and CHECK, one per line. Each run costs a full key derivation, so runs are slow.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "crypto/AESCBC.h"
#include "crypto/Base64.h"
#include "crypto/KeyDerivation.h"

namespace {

// Splits the text at line breaks into four fields; the last takes the rest.
std::vector<std::string_view> Fields(std::string_view text) {
  std::vector<std::string_view> fields;
  while (fields.size() < 3) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) break;
    fields.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  fields.push_back(text);
  fields.resize(4);
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto fields = Fields(std::string_view(reinterpret_cast<const char*>(data), size));
  const pakton::TKeyTableEntry entry = {pakton::Base64DecodeToBytes(fields[1]),
                                        pakton::Base64DecodeToBytes(fields[2]),
                                        pakton::Base64DecodeToBytes(fields[3])};
  try {
    pakton::OpenKeyTableEntry(fields[0], entry);
  } catch (const pakton::EAESError&) {
    // A damaged value: the one error this reader may give.
  }
  return 0;
}
