// Arbitrary bytes through the reading side: as a whole file, as the sections in front
// of a valid layout block and markers, and as file records behind a valid key table.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "crypto/AESCBC.h"
#include "crypto/KeyDerivation.h"
#include "package/FileRecords.h"
#include "package/KeyTable.h"
#include "package/PackageFormat.h"
#include "package/PackageReader.h"
#include "platform/TempFiles.h"

namespace {

using namespace pakton;

// One fixed key serves the whole run: it goes into gKeyTable and encrypts the names and contents
// in PackageWithRecords, so ExtractRecords can decrypt them with the same key.
const TBytes kMasterKey(kMasterKeySize, 0x42);
std::filesystem::path gTarget;
std::string gKeyTable;

// Hands out the fuzzer's bytes from front to back. A request for more than is left is cut short,
// so FPos never passes FSize and every caller may ask freely.
class TInput {
public:
  TInput(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
  size_t Left() const { return FSize - FPos; }
  std::string Take(size_t count) {
    count = std::min(count, Left());
    std::string bytes(reinterpret_cast<const char*>(FData + FPos), count);
    FPos += count;
    return bytes;
  }
  // Big-endian: the bytes 01 02 give 258. Near the end of the input fewer bytes are taken, and
  // with none left the value is 0.
  uint32_t Number(size_t bytes) {
    uint32_t value = 0;
    for (const char c : Take(bytes)) value = (value << 8) | static_cast<uint8_t>(c);
    return value;
  }

private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

// The fixed end of a package: a zeroed layout block, then the two markers in this order. Both the
// second mode and Tail build on it.
std::string LayoutAndMarkers() {
  TMemoryStream out;
  out.WriteBytes(std::string(kLayoutBlockSize, '\0'));
  out.WriteInt32(kNotWebControlled);
  out.WriteInt32(kKindOrdinary);
  return out.Data();
}

// Everything behind the files section, with empty sections and a zero layout block.
std::string Tail(const std::string& keyTable) {
  TMemoryStream out;
  WriteTextSection(out, keyTable);
  for (int i = 0; i < 3; ++i) WriteTextSection(out, "");
  WriteAttachmentTrailer(out, 0, 0);
  out.WriteBytes(std::string_view("\0", 1));
  out.WriteInt32(1);
  WriteAttachmentTrailer(out, 0, 0);
  WriteAttachmentTrailer(out, 0, 0);
  WriteTextSection(out, kNoPHPLocation);
  return out.Data() + LayoutAndMarkers();
}

// Records whose header values come from the input and whose names and contents are
// encrypted under the package's key, so that the inflating and naming code is reached.
std::string PackageWithRecords(TInput& input) {
  TMemoryStream files;
  // The count comes from the input and not from the loop below, so it may promise more or fewer
  // records than follow.
  files.WriteInt32(static_cast<int32_t>(input.Number(1)));
  // Each pass uses up at least nine bytes, so the loop ends.
  while (input.Left() >= 16) {
    TRecordHeader header;
    header.StoredSize = static_cast<int32_t>(input.Number(2));
    header.UncompressedSize = static_cast<int32_t>(input.Number(3));
    header.StartFlag = input.Number(1) == 1;
    const std::string name = input.Take(input.Number(1) % 48);
    TMemoryStream contents(input.Take(input.Number(2)));
    // Rounded up to whole 16-byte blocks: 17 bytes give 32, 16 stay 16 and none give 0. The two
    // sizes above come from the input and may contradict the contents.
    header.EncryptedSize = static_cast<int32_t>((contents.Size() + 15) / 16 * 16);
    WriteRecordHeader(files, header);
    const TBytes encryptedName = EncryptBytesCBC(ToBytes(name), kMasterKey);
    files.WriteInt32(static_cast<int32_t>(encryptedName.size()));
    files.WriteBuffer(encryptedName.data(), encryptedName.size());
    if (contents.Size() > 0)
      EncryptStreamCBC(contents, std::span(kMasterKey).first(32), kZeroIV, {}, nullptr, files, contents.Size());
  }
  // Taken before the number itself is written, so the length does not count its own bytes.
  const auto length = static_cast<int32_t>(files.Size());
  files.WriteInt32(length);
  return "STUB" + files.Data() + Tail(gKeyTable);
}

void ReadPackage(const std::string& bytes) {
  TMemoryStream stream(bytes);
  try {
    TPackageReader reader(stream);
    for (const TAttachment* attachment : {&reader.WaveFile(), &reader.LogoFile(), &reader.RichTextFile()}) {
      // Each attachment has its own try block, so a damaged one does not keep the others or the
      // records from being read.
      try {
        reader.ReadAttachment(*attachment);
      } catch (const EPaktonError&) {
      }
    }
    HasKeyTable(reader.KeyTable());
    ExtractRecords(reader, kMasterKey, gTarget);
  } catch (const EPaktonError&) {
  }
  // Removes the folder itself too, so no run sees files that an earlier one extracted.
  std::filesystem::remove_all(gTarget);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gTarget = MakePrivateFolder("fuzzpkg");
  gKeyTable = BuildKeyTable({"fuzz"}, kMasterKey);
  const auto key = FindMasterKey(gKeyTable, "fuzz");
  // Without a key table that opens, the record mode would test nothing useful, so the fuzzer stops
  // at once.
  if (!key || !std::ranges::equal(*key, kMasterKey)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  TInput input(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      // Asks for one byte more than is left after the mode byte; Take cuts that to the whole rest.
      ReadPackage(input.Take(size));
      break;
    case 1:
      ReadPackage(input.Take(size) + LayoutAndMarkers());
      break;
    default:
      ReadPackage(PackageWithRecords(input));
      break;
  }
  return 0;
}
