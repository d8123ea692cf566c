/*
 * Follows the headers of a PE image from the MZ mark through the offset at 0x3C to the optional
 * header, and computes where its certificate table entry lies. A failed step or a read beyond the
 * end gives 0. The stream's position is moved on the way.
 */
#include "package/WindowsImage.h"

#include <array>

namespace pakton {

namespace {

constexpr int64_t kPeOffsetField = 0x3C;
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr uint32_t kPe32 = 0x10B, kPe32Plus = 0x20B;
constexpr int kSecurityDirectory = 4;

// count little-endian bytes at position, or nothing when the file ends first.
bool ReadLittle(TStream& file, int64_t position, int count, uint32_t& value) {
  std::array<uint8_t, 4> bytes{};
  if (position < 0 || position + count > file.Size()) return false;
  file.SetPosition(position);
  if (file.Read(bytes.data(), static_cast<size_t>(count)) != static_cast<size_t>(count)) return false;
  value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[static_cast<size_t>(i)];
  return true;
}

}  // namespace

int64_t CertificateEntryOffset(TStream& file) {
  uint32_t mz = 0, header = 0, signature = 0, magic = 0;
  if (!ReadLittle(file, 0, 2, mz) || mz != 0x5A4D || !ReadLittle(file, kPeOffsetField, 4, header) ||
      !ReadLittle(file, header, 4, signature) || signature != kPeSignature)
    return 0;
  // Skips the 4-byte signature and the 20-byte COFF header; 64-bit arithmetic keeps a huge header
  // offset from wrapping.
  const int64_t optional = static_cast<int64_t>(header) + 24;
  if (!ReadLittle(file, optional, 2, magic) || (magic != kPe32 && magic != kPe32Plus)) return 0;
  // Directory entries take 8 bytes. With the header at 0x80, optional is 152, so the entry is at
  // 280 for PE32 and 296 for PE32+.
  const int64_t entry = optional + (magic == kPe32Plus ? 112 : 96) + 8 * kSecurityDirectory;
  return entry + 8 <= file.Size() ? entry : 0;
}

}  // namespace pakton
