// CompressStream, CompressWhole and DeflatePiece for the programs without ISA-L; a library of its own, so that a program
// may use both compressors without two definitions meeting.
#include "package/Compression.h"

namespace pakton {

int64_t CompressStream(TStream& source, int64_t count, TStream& dest, const TPercentEvent& progress) {
  return ZlibCompressStream(source, count, dest, progress);
}

size_t CompressWhole(std::span<const uint8_t> data, std::span<uint8_t> out) { return ZlibCompressWhole(data, out); }

uint32_t DeflatePiece(std::span<const uint8_t> data, bool last, std::vector<uint8_t>& out) {
  return ZlibDeflatePiece(data, last, out);
}

}  // namespace pakton
