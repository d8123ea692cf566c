/*
 * Computes Adler-32 values and restores file contents from their stored form. In TRestoreSink,
 * Write separates stored bytes from padding and inflates them if needed, Deliver cuts the result
 * to the announced size and gathers it into blocks, and Flush hands these to the destination.
 * Finish must be called last, because the destructor does not write out a partly filled block.
 */
#include "package/Compression.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace pakton {

namespace {

constexpr size_t kBlockSize = 256 * 1024;

void Notify(const TPercentEvent& progress, int percent) {
  if (progress) progress(percent);
}

}  // namespace

uint32_t Adler32(std::span<const uint8_t> data) {
  // The inner call with a null pointer yields the start value 1, which is also the result for
  // empty data.
  return static_cast<uint32_t>(adler32_z(adler32_z(0, nullptr, 0), data.data(), data.size()));
}

uint32_t CombineAdler32(uint32_t first, uint32_t second, int64_t secondLength) {
  return static_cast<uint32_t>(adler32_combine64(first, second, secondLength));
}

// --- TRestoreSink ------------------------------------------------------------

struct TRestoreSink::TInflater {
  z_stream Stream{};
  bool Ended = false;
  TInflater() {
    // If this throws, the destructor does not run, so inflateEnd never meets a stream that was not
    // set up.
    if (inflateInit(&Stream) != Z_OK) throw ECompressionError("Cannot start decompression");
  }
  ~TInflater() { inflateEnd(&Stream); }
};

TRestoreSink::TRestoreSink(TStream& dest, int64_t storedSize, int64_t size, TPercentEvent progress)
    : FDest(dest), FStoredLeft(storedSize), FSize(size), FProgress(std::move(progress)) {
  // Equal sizes are the only sign of uncompressed data; such bytes are passed on as they are.
  if (storedSize != size) FInflater = std::make_unique<TInflater>();
  FBuffer.reserve(kBlockSize);
  Notify(FProgress, 0);
  FLastPercent = 0;
}

TRestoreSink::~TRestoreSink() = default;

size_t TRestoreSink::Read(void*, size_t) { throw EStreamError("Stream read error"); }

void TRestoreSink::SetSize(int64_t) { throw EStreamError("Stream write error"); }

int64_t TRestoreSink::Seek(int64_t offset, TSeekOrigin origin) {
  // Only the position query is meaningful for a sink.
  if (offset == 0 && origin != TSeekOrigin::soBeginning) return FWritten;
  throw EStreamError("Invalid stream position");
}

size_t TRestoreSink::Write(const void* buffer, size_t count) {
  FWritten += static_cast<int64_t>(count);
  // With 10 stored bytes left, a write of 16 uses 10 and drops 6 as padding, yet reports all 16 as
  // accepted.
  const size_t data = static_cast<size_t>(std::min<int64_t>(FStoredLeft, static_cast<int64_t>(count)));
  FStoredLeft -= static_cast<int64_t>(data);
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  if (!FInflater) {
    Deliver(bytes, data);
    return count;
  }
  z_stream& zs = FInflater->Stream;
  zs.next_in = const_cast<uint8_t*>(bytes);
  zs.avail_in = static_cast<uInt>(data);
  uint8_t out[64 * 1024];
  // Once the zlib stream has ended, later input is ignored.
  while (!FInflater->Ended) {
    zs.next_out = out;
    zs.avail_out = sizeof out;
    const int status = inflate(&zs, Z_NO_FLUSH);
    if (status == Z_STREAM_END) FInflater->Ended = true;
    else if (status != Z_OK && status != Z_BUF_ERROR)
      throw ECompressionError("Damaged compressed data");
    Deliver(out, sizeof out - zs.avail_out);
    // More output may be pending only when the buffer was filled.
    if (zs.avail_in == 0 && zs.avail_out != 0) break;
    // Z_BUF_ERROR only means no progress was possible, for instance when the previous round filled
    // out exactly and nothing was pending.
    if (status == Z_BUF_ERROR) break;
  }
  return count;
}

void TRestoreSink::Deliver(const uint8_t* data, size_t count) {
  // Whatever lies beyond the announced size (padding, surplus output) is dropped.
  size_t n = static_cast<size_t>(std::min<int64_t>(FSize - FDelivered, static_cast<int64_t>(count)));
  FDelivered += static_cast<int64_t>(n);
  while (n > 0) {
    // Never takes more than the block has room for, so the buffer stays within its reserved size.
    const size_t take = std::min(n, kBlockSize - FBuffer.size());
    FBuffer.insert(FBuffer.end(), data, data + take);
    data += take;
    n -= take;
    if (FBuffer.size() == kBlockSize) Flush();
  }
  const int percent = PercentDone(FDelivered, FSize);
  // Reports only changed percentages, not every small write.
  if (percent != FLastPercent) {
    FLastPercent = percent;
    Notify(FProgress, percent);
  }
}

void TRestoreSink::Flush() {
  FDest.WriteBuffer(FBuffer.data(), FBuffer.size());
  FBuffer.clear();
}

void TRestoreSink::Finish() {
  Flush();
  // Only too little output can fail here, since Deliver has already cut any surplus.
  if (FDelivered != FSize) throw ECompressionError("Damaged compressed data");
}

}  // namespace pakton
