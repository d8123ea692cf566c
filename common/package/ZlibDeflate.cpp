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

}  // namespace pakton
