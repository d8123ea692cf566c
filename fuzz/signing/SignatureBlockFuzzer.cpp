// Arbitrary bytes as the part appended after a package's kind marker: the block parser,
// and the whole check on a package carrying those bytes.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "package/PackageFormat.h"
#include "platform/TempFiles.h"
#include "signing/SignatureBlock.h"
#include "signing/SignatureCheck.h"

namespace {

std::filesystem::path gFolder;

std::string Int32(int32_t value) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(value >> shift));
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gFolder = pakton::MakePrivateFolder("fuzzsig");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pakton;
  const std::span<const uint8_t> input(data, size);
  ParseSignatureBlock(input);
  if (size > kMaxAppendedSize) return 0;
  const auto package = gFolder / "p.exe";
  {
    std::ofstream out(package, std::ios::binary | std::ios::trunc);
    out << std::string(kEndSearchWindow, 'S') << Int32(kNotWebControlled) << Int32(kKindOrdinary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  TTrustSources trust;
  trust.HashedFolders.clear();
  CheckPackageSignature(package, trust);
  return 0;
}
