/*
 * Builds and takes apart what follows a package's kind marker: DER signature, magic, then a
 * four-byte length. The magic and length sit last, so ParseSignatureBlock reads them from the end.
 * ReadPackageTail splits a file at the marker; BuildSignatureBlock refuses a block in which a
 * search for the marker could stop at a wrong place.
 */
#include "SignatureBlock.h"

#include <algorithm>
#include <cstring>

#include "package/PackageFormat.h"
#include "package/PackageReader.h"

namespace pakton {

namespace {

uint32_t UInt32At(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void AppendUInt32(TBytes& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A kind marker value starting anywhere after the true marker's first byte, including
// positions that overlap the marker itself.
bool HidesKindMarker(std::span<const uint8_t> block, int32_t kindMarker) {
  const auto marker = static_cast<uint32_t>(kindMarker);
  const auto byteAt = [&](size_t at) -> uint32_t { return at < 4 ? (marker >> (8 * at)) & 0xFF : block[at - 4]; };
  // Position 0 is the true marker, so the scan starts at 1. For a 10-byte block it ends at 10,
  // reading block[6] to block[9].
  for (size_t at = 1; at + 4 <= block.size() + 4; ++at) {
    const uint32_t value = byteAt(at) | (byteAt(at + 1) << 8) | (byteAt(at + 2) << 16) | (byteAt(at + 3) << 24);
    if (IsKindMarker(static_cast<int32_t>(value))) return true;
  }
  return false;
}

// Length of a DER SEQUENCE from its header, or nullopt when the header is malformed.
std::optional<size_t> DerSequenceLength(std::span<const uint8_t> der) {
  if (der.size() < 2 || der[0] != 0x30) return std::nullopt;
  if (der[1] < 0x80) return 2 + static_cast<size_t>(der[1]);
  const size_t lengthBytes = der[1] & 0x7F;
  // Refuses the indefinite form 0x80 and more than three length bytes, so length stays below 2^24.
  if (lengthBytes == 0 || lengthBytes > 3 || der.size() < 2 + lengthBytes) return std::nullopt;
  size_t length = 0;
  for (size_t i = 0; i < lengthBytes; ++i) length = (length << 8) | der[2 + i];
  // 30 82 01 0A gives 2 + 2 + 266 = 270; whether that many bytes are there is left to the caller.
  return 2 + lengthBytes + length;
}

}  // namespace

TBytes BuildSignatureBlock(std::span<const uint8_t> der, int32_t kindMarker) {
  if (der.size() + kSignatureTrailerSize > kMaxAppendedSize)
    throw ESignatureError("Signature too large to append");
  TBytes block(der.begin(), der.end());
  block.insert(block.end(), kSignatureMagic.begin(), kSignatureMagic.end());
  AppendUInt32(block, static_cast<uint32_t>(der.size()));
  if (HidesKindMarker(block, kindMarker))
    throw ESignatureError("Signature contains a package marker value");
  return block;
}

std::optional<std::span<const uint8_t>> ParseSignatureBlock(std::span<const uint8_t> appended) {
  if (appended.size() < kSignatureTrailerSize || appended.size() > kMaxAppendedSize) return std::nullopt;
  const auto trailer = appended.last(kSignatureTrailerSize);
  if (!std::equal(kSignatureMagic.begin(), kSignatureMagic.end(), trailer.begin())) return std::nullopt;
  const size_t length = UInt32At(trailer.data() + kSignatureMagic.size());
  // Every appended byte must belong to the signature or the trailer; the size check above keeps
  // the subtraction from wrapping.
  if (length != appended.size() - kSignatureTrailerSize) return std::nullopt;
  const auto der = appended.first(length);
  // nullopt compares unequal to length, so a malformed header fails here too.
  if (DerSequenceLength(der) != length) return std::nullopt;
  return der;
}

TPackageTail ReadPackageTail(TStream& file) {
  const auto endPart = FindKindMarker(file);
  if (!endPart) throw ESignatureError("Not a package");
  TPackageTail tail;
  tail.SignedLength = file.Size() - *endPart;
  // With 1000 bytes and 200 after the marker, SignedLength is 800 and the marker is read at 796.
  file.SetPosition(tail.SignedLength - 4);
  tail.KindMarker = file.ReadInt32();
  tail.Appended.resize(static_cast<size_t>(*endPart));
  if (!tail.Appended.empty()) file.ReadBuffer(tail.Appended.data(), tail.Appended.size());
  return tail;
}

}  // namespace pakton
