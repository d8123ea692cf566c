#pragma once
// The signature appended after a package's kind marker: a detached CMS signature (DER)
// over every byte up to and including the marker, followed by a trailer of a magic value
// and the DER length, so the block is found from the end of the file.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/Bytes.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

namespace pakton {

class ESignatureError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

inline constexpr std::string_view kSignatureMagic = "PKTNSIG1";
inline constexpr size_t kSignatureTrailerSize = kSignatureMagic.size() + 4;
// What may follow the kind marker so that the reader's backward search still reaches it.
inline constexpr size_t kMaxAppendedSize = 102396;

// DER followed by the trailer. Throws when the block would not fit after the marker, or
// when a kind marker value would appear in it (the reader would stop there).
TBytes BuildSignatureBlock(std::span<const uint8_t> der, int32_t kindMarker);

// The DER of appended bytes that are exactly one block, else nullopt. Checks sizes and
// the outer DER header only; the signature itself is checked by its verifier.
std::optional<std::span<const uint8_t>> ParseSignatureBlock(std::span<const uint8_t> appended);

// A package file split at its kind marker.
struct TPackageTail {
  int64_t SignedLength = 0;  // bytes up to and including the kind marker
  int32_t KindMarker = 0;
  TBytes Appended;           // everything after the marker
};

// Throws ESignatureError when the file carries no kind marker.
TPackageTail ReadPackageTail(TStream& file);

}  // namespace pakton
