#pragma once
// The block loop both compressors share: reads the source in blocks, hands each to the
// engine and reports progress. An engine has
//   int64_t Feed(const uint8_t* in, size_t n, bool last, std::vector<uint8_t>& out, TStream& dest)
// which writes all output the block yields to dest and returns its length.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "package/Compression.h"

namespace pakton {

inline constexpr size_t kDeflateBlockSize = 256 * 1024;

template <class TEngine>
int64_t DeflateBlocks(TEngine& engine, TStream& source, int64_t count, TStream& dest,
                      const TPercentEvent& progress) {
  const auto notify = [&progress](int percent) {
    if (progress) progress(percent);
  };
  // No larger than the source: most files are a few kilobytes.
  const auto block = static_cast<size_t>(std::clamp<int64_t>(count, 1, kDeflateBlockSize));
  std::vector<uint8_t> in(block), out(block + block / 8 + 1024);
  int64_t consumed = 0, written = 0;
  notify(0);
  for (;;) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(count - consumed, static_cast<int64_t>(block)));
    if (n > 0) source.ReadBuffer(in.data(), n);
    consumed += static_cast<int64_t>(n);
    const bool last = consumed == count;
    written += engine.Feed(in.data(), n, last, out, dest);
    if (last) break;
    notify(PercentDone(consumed, count));
  }
  notify(PercentDone(consumed, count));
  notify(0);
  return written;
}

}  // namespace pakton
