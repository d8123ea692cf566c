/*
 * Compresses with zlib in three ways: a stream block by block, a whole buffer in one call, and a
 * raw piece appended to a vector. The stream version hands a TZlibEngine to DeflateBlocks, and the
 * engine keeps its deflate state from one Feed to the next. Failures are thrown as
 * ECompressionError.
 */
#include <zlib.h>

#include "package/DeflateBlocks.h"

namespace pakton {

namespace {

class TZlibEngine {
public:
  TZlibEngine() {
    if (deflateInit(&FStream, kCompressionLevel) != Z_OK) throw ECompressionError("Cannot start compression");
  }
  ~TZlibEngine() { deflateEnd(&FStream); }
  TZlibEngine(const TZlibEngine&) = delete;
  TZlibEngine& operator=(const TZlibEngine&) = delete;

  int64_t Feed(const uint8_t* in, size_t n, bool last, std::vector<uint8_t>& out, TStream& dest) {
    FStream.next_in = const_cast<uint8_t*>(in);
    FStream.avail_in = static_cast<uInt>(n);
    int64_t written = 0;
    // A full buffer means that more output may be pending, so deflate is called again: 150 pending
    // bytes leave a 100-byte buffer as 100 and 50. A further call with nothing left to do returns
    // Z_BUF_ERROR, which is harmless and therefore not tested.
    do {
      FStream.next_out = out.data();
      FStream.avail_out = static_cast<uInt>(out.size());
      if (deflate(&FStream, last ? Z_FINISH : Z_NO_FLUSH) == Z_STREAM_ERROR)
        throw ECompressionError("Compression failed");
      const size_t produced = out.size() - FStream.avail_out;
      dest.WriteBuffer(out.data(), produced);
      written += static_cast<int64_t>(produced);
    } while (FStream.avail_out == 0);
    return written;
  }

private:
  z_stream FStream{};
};

}  // namespace

int64_t ZlibCompressStream(TStream& source, int64_t count, TStream& dest, const TPercentEvent& progress) {
  TZlibEngine engine;
  return DeflateBlocks(engine, source, count, dest, progress);
}

size_t ZlibCompressWhole(std::span<const uint8_t> data, std::span<uint8_t> out) {
  z_stream stream{};
  if (deflateInit(&stream, kCompressionLevel) != Z_OK) throw ECompressionError("Cannot start compression");
  stream.next_in = const_cast<uint8_t*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  const size_t written = out.size() - stream.avail_out;
  deflateEnd(&stream);
  // An out too small for the result ends without Z_STREAM_END and throws; the state has been
  // released by then.
  if (status != Z_STREAM_END) throw ECompressionError("Compression failed");
  return written;
}

uint32_t ZlibDeflatePiece(std::span<const uint8_t> data, bool last, std::vector<uint8_t>& out) {
  z_stream stream{};
  // Window bits of -15 give raw deflate with a 32 KB window. The fresh state means a piece never
  // refers back to data of an earlier one.
  if (deflateInit2(&stream, kCompressionLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw ECompressionError("Cannot start compression");
  stream.next_in = const_cast<uint8_t*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  const size_t start = out.size();
  // The bound covers the final block; a sync flush adds at most an empty stored block.
  out.resize(start + deflateBound(&stream, static_cast<uLong>(data.size())) + 16);
  // Taken after the resize, which may have moved the vector's memory.
  stream.next_out = out.data() + start;
  stream.avail_out = static_cast<uInt>(out.size() - start);
  const int status = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
  // After a sync flush, space left in the buffer is the proof that nothing is still pending inside
  // zlib.
  const bool done = last ? status == Z_STREAM_END : status == Z_OK && stream.avail_in == 0 && stream.avail_out > 0;
  out.resize(out.size() - stream.avail_out);
  deflateEnd(&stream);
  if (!done) throw ECompressionError("Compression failed");
  // Raw deflate carries no checksum, so the one of the uncompressed piece goes back to the caller.
  return Adler32(data);
}

}  // namespace pakton
