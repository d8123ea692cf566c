#pragma once
// zlib streams (RFC 1950) at the fastest level for file contents and attachments, and the
// inflating sink through which the reader turns decrypted bytes back into a file.

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/Errors.h"
#include "platform/Stream.h"

namespace pakton {

class ECompressionError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

using TPercentEvent = std::function<void(int PercentDone)>;

// round(100 * done / total), ties to even; 100 for an empty total.
inline int PercentDone(int64_t done, int64_t total) {
  if (total <= 0) return 100;
  return static_cast<int>(std::nearbyint(100.0 * static_cast<double>(done) / static_cast<double>(total)));
}

inline constexpr int kCompressionLevel = 1;

// Each compressor writes count bytes from source's position into dest as one zlib stream
// that any zlib reader inflates. progress: 0 at the start, the share of the source
// consumed after every block, 0 again at the end. Returns the number of bytes written.
using TCompressor = int64_t (*)(TStream& source, int64_t count, TStream& dest, const TPercentEvent& progress);

// The program's compressor. Programs linked dynamically get ISA-L's deflate when the build
// found it; programs linked statically (the stub) get zlib, as ISA-L has no archive.
int64_t CompressStream(TStream& source, int64_t count, TStream& dest, const TPercentEvent& progress = {});

// zlib's deflate at level 1.
int64_t ZlibCompressStream(TStream& source, int64_t count, TStream& dest, const TPercentEvent& progress);

#ifdef PAKTON_HAVE_ISAL
// ISA-L's deflate at level 1, several times faster than zlib at the same size.
int64_t IsalCompressStream(TStream& source, int64_t count, TStream& dest, const TPercentEvent& progress);
#endif

// The most bytes CompressWhole writes for size bytes (stored blocks, headers and trailer
// included) with either compressor.
constexpr size_t CompressWholeBound(size_t size) { return size + size / 1024 + 4096; }

// data as one zlib stream in one call, into out, which has room for CompressWholeBound bytes;
// returns the stream's length. For files that fit a buffer: no stream objects, no copies.
size_t CompressWhole(std::span<const uint8_t> data, std::span<uint8_t> out);
size_t ZlibCompressWhole(std::span<const uint8_t> data, std::span<uint8_t> out);
#ifdef PAKTON_HAVE_ISAL
size_t IsalCompressWhole(std::span<const uint8_t> data, std::span<uint8_t> out);
#endif

// Raw deflate (RFC 1951) of one piece of a longer stream, appended to out, so that large files
// are compressed piece by piece on several threads. Every piece but the last ends on a byte
// boundary after an empty stored block (a sync flush), the last with the final block: the
// pieces in order form one deflate stream. Each piece starts without history, which costs
// little at a megabyte per piece. Returns the piece's Adler-32, for the stream's trailer.
uint32_t DeflatePiece(std::span<const uint8_t> data, bool last, std::vector<uint8_t>& out);
uint32_t ZlibDeflatePiece(std::span<const uint8_t> data, bool last, std::vector<uint8_t>& out);
#ifdef PAKTON_HAVE_ISAL
uint32_t IsalDeflatePiece(std::span<const uint8_t> data, bool last, std::vector<uint8_t>& out);
#endif

// Adler-32 (RFC 1950's check value) of data, and of two parts from theirs.
uint32_t Adler32(std::span<const uint8_t> data);
uint32_t CombineAdler32(uint32_t first, uint32_t second, int64_t secondLength);

// Inflates a zlib stream that fills out exactly, in one call; bytes behind the stream (the
// padding of the last block) are ignored. False for anything else (damaged data, another
// length): TRestoreSink then takes the bytes and reports what is wrong.
bool InflateWhole(std::span<const uint8_t> stored, std::span<uint8_t> out);
bool ZlibInflateWhole(std::span<const uint8_t> stored, std::span<uint8_t> out);
#ifdef PAKTON_HAVE_LIBDEFLATE
// libdeflate's, several times faster than zlib's inflate; InflateWhole where the build has it.
bool LibdeflateInflateWhole(std::span<const uint8_t> stored, std::span<uint8_t> out);
#endif

// Inflates raw deflate data (RFC 1951) that ends with its final block and fills out exactly,
// using all of stored. False for anything else.
bool InflateRawWhole(std::span<const uint8_t> stored, std::span<uint8_t> out);
// Adler-32 of data continued from adler, with the inflater's fastest code.
uint32_t ContinueAdler32(uint32_t adler, std::span<const uint8_t> data);

// A write-only stream that receives a record's or attachment's stored bytes (with
// any padding behind them), inflates them when they are compressed, and passes
// exactly `size` bytes on to dest. Finish() checks that all of them arrived.
class TRestoreSink : public TStream {
public:
  TRestoreSink(TStream& dest, int64_t storedSize, int64_t size, TPercentEvent progress = {});
  ~TRestoreSink() override;
  TRestoreSink(const TRestoreSink&) = delete;
  TRestoreSink& operator=(const TRestoreSink&) = delete;

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override;

  void Finish();

private:
  struct TInflater;
  void Deliver(const uint8_t* data, size_t count);
  void Flush();

  TStream& FDest;
  int64_t FStoredLeft;
  int64_t FSize;
  int64_t FWritten = 0;   // bytes accepted by Write, padding included
  int64_t FDelivered = 0; // bytes passed on towards dest
  TPercentEvent FProgress;
  int FLastPercent = -1;
  std::unique_ptr<TInflater> FInflater;  // none for stored data
  std::vector<uint8_t> FBuffer;
};

}  // namespace pakton
