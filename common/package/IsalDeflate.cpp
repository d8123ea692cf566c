#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <memory>
#include <span>

#include "package/DeflateBlocks.h"
#include "platform/ReusePool.h"

namespace pakton {

namespace {

// The level for a stream of this many bytes. Measured on 17,000 files of documents, headers
// and a large library: level 2 compresses about as fast as level 1 and 0.7 % smaller; level 3
// is slower by half, but for files of 2 to 32 KiB that is little time and another 0.3 %
// (below 2 KiB it is slower and no smaller). Level 0 is up to a fifth larger and puts a table
// of about a hundred bytes before every stream.
struct TIsalLevel {
  uint32_t Level;
  uint32_t BufferSize;
};
constexpr int64_t kTinyStream = 2 * 1024;
constexpr int64_t kSmallStream = 32 * 1024;
constexpr TIsalLevel LevelFor(int64_t size) {
  return size > kTinyStream && size <= kSmallStream ? TIsalLevel{3, ISAL_DEF_LVL3_DEFAULT}
                                                    : TIsalLevel{2, ISAL_DEF_LVL2_DEFAULT};
}

class TIsalEngine {
public:
  TIsalEngine() : FLevelBuffer(std::make_unique_for_overwrite<uint8_t[]>(kLevelBufferSize)) {
    isal_deflate_init(&FStream);
    FStream.level_buf = FLevelBuffer.get();
  }

  // An engine ready for a new stream: a fresh engine for every file would allocate and clear
  // more memory than most files hold.
  static TReusePool<TIsalEngine>::TLease ForStream(uint16_t format, int64_t size) {
    auto engine = TReusePool<TIsalEngine>::Shared().Take();
    isal_deflate_reset(&engine->FStream);
    const TIsalLevel level = LevelFor(size);
    engine->FStream.level = level.Level;
    engine->FStream.level_buf_size = level.BufferSize;
    engine->FStream.gzip_flag = format;
    return engine;
  }

  // One call with room for all output; ISA-L ends a piece's flush on a byte boundary. The
  // output goes through the engine's own buffer: growing out for it would clear a megabyte
  // per piece first.
  void Piece(std::span<const uint8_t> data, bool last, std::vector<uint8_t>& out) {
    FStream.next_in = const_cast<uint8_t*>(data.data());
    FStream.avail_in = static_cast<uint32_t>(data.size());
    FStream.end_of_stream = last ? 1 : 0;
    FStream.flush = last ? NO_FLUSH : SYNC_FLUSH;
    // Stored blocks cost 5 bytes per 64 KiB; the rest covers headers and the flush.
    const std::span<uint8_t> room = Room(data.size() + data.size() / 1024 + 4096);
    FStream.next_out = room.data();
    FStream.avail_out = static_cast<uint32_t>(room.size());
    const bool ok = isal_deflate(&FStream) == COMP_OK && FStream.avail_in == 0 && FStream.avail_out > 0 &&
                    (!last || FStream.internal_state.state == ZSTATE_END);
    if (!ok) throw ECompressionError("Compression failed");
    out.insert(out.end(), room.data(), room.data() + (room.size() - FStream.avail_out));
  }

  size_t Whole(std::span<const uint8_t> data, std::span<uint8_t> out) {
    FStream.next_in = const_cast<uint8_t*>(data.data());
    FStream.avail_in = static_cast<uint32_t>(data.size());
    FStream.end_of_stream = 1;
    FStream.flush = NO_FLUSH;
    FStream.next_out = out.data();
    FStream.avail_out = static_cast<uint32_t>(out.size());
    if (isal_deflate(&FStream) != COMP_OK || FStream.internal_state.state != ZSTATE_END)
      throw ECompressionError("Compression failed");
    return out.size() - FStream.avail_out;
  }

  int64_t Feed(const uint8_t* in, size_t n, bool last, std::vector<uint8_t>& out, TStream& dest) {
    FStream.next_in = const_cast<uint8_t*>(in);
    FStream.avail_in = static_cast<uint32_t>(n);
    FStream.end_of_stream = last ? 1 : 0;
    FStream.flush = NO_FLUSH;
    int64_t written = 0;
    // Output may still be pending after the input is used up, and at the end until the
    // trailer is out.
    do {
      FStream.next_out = out.data();
      FStream.avail_out = static_cast<uint32_t>(out.size());
      if (isal_deflate(&FStream) != COMP_OK) throw ECompressionError("Compression failed");
      const size_t produced = out.size() - FStream.avail_out;
      dest.WriteBuffer(out.data(), produced);
      written += static_cast<int64_t>(produced);
    } while (FStream.avail_out == 0 || FStream.avail_in > 0 ||
             (last && FStream.internal_state.state != ZSTATE_END));
    return written;
  }

private:
  std::span<uint8_t> Room(size_t size) {
    if (size > FRoomSize) {
      FRoom = std::make_unique_for_overwrite<uint8_t[]>(size);
      FRoomSize = size;
    }
    return {FRoom.get(), size};
  }

  static constexpr uint32_t kLevelBufferSize = std::max(ISAL_DEF_LVL2_DEFAULT, ISAL_DEF_LVL3_DEFAULT);
  std::unique_ptr<uint8_t[]> FLevelBuffer;
  isal_zstream FStream;  // some 80 KB, set up by isal_deflate_init
  std::unique_ptr<uint8_t[]> FRoom;
  size_t FRoomSize = 0;
};

}  // namespace

int64_t IsalCompressStream(TStream& source, int64_t count, TStream& dest, const TPercentEvent& progress) {
  return DeflateBlocks(*TIsalEngine::ForStream(IGZIP_ZLIB, count), source, count, dest, progress);
}

size_t IsalCompressWhole(std::span<const uint8_t> data, std::span<uint8_t> out) {
  return TIsalEngine::ForStream(IGZIP_ZLIB, static_cast<int64_t>(data.size()))->Whole(data, out);
}

uint32_t IsalDeflatePiece(std::span<const uint8_t> data, bool last, std::vector<uint8_t>& out) {
  TIsalEngine::ForStream(IGZIP_DEFLATE, static_cast<int64_t>(data.size()))->Piece(data, last, out);
  return isal_adler32(1, data.data(), data.size());  // zlib's is a third as fast
}

int64_t CompressStream(TStream& source, int64_t count, TStream& dest, const TPercentEvent& progress) {
  return IsalCompressStream(source, count, dest, progress);
}

size_t CompressWhole(std::span<const uint8_t> data, std::span<uint8_t> out) { return IsalCompressWhole(data, out); }

uint32_t DeflatePiece(std::span<const uint8_t> data, bool last, std::vector<uint8_t>& out) {
  return IsalDeflatePiece(data, last, out);
}

}  // namespace pakton
