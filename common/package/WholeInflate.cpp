/*
 * Inflates a compressed block that lies wholly in memory into a buffer of exactly the expected
 * size, and returns false unless the result fills it. InflateWhole takes zlib-wrapped data,
 * InflateRawWhole bare deflate data. With PAKTON_HAVE_LIBDEFLATE both go to a decompressor kept
 * per thread, otherwise to the zlib functions. ContinueAdler32 comes from the same library as the
 * inflating.
 */
#include <zlib.h>

#include <climits>
#include <memory>

#include "package/Compression.h"

#ifdef PAKTON_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace pakton {

bool ZlibInflateWhole(std::span<const uint8_t> stored, std::span<uint8_t> out) {
  // zlib counts in 32-bit uInt, so a longer span would be cut short by the casts below.
  if (stored.size() > UINT_MAX || out.size() > UINT_MAX) return false;
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  zs.next_in = const_cast<uint8_t*>(stored.data());
  zs.avail_in = static_cast<uInt>(stored.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&zs, Z_FINISH);
  // A stream that ends early also fails: 100 bytes inflated into a buffer of 120 end with
  // Z_STREAM_END but leave avail_out at 20. Input left after the end of the stream is accepted
  // here.
  const bool whole = status == Z_STREAM_END && zs.avail_out == 0;
  inflateEnd(&zs);
  return whole;
}

namespace {

bool ZlibInflateRawWhole(std::span<const uint8_t> stored, std::span<uint8_t> out) {
  if (stored.size() > UINT_MAX || out.size() > UINT_MAX) return false;
  z_stream zs{};
  // Negative window bits select bare deflate data, without zlib header or Adler-32 trailer, so no
  // checksum is tested.
  if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return false;
  zs.next_in = const_cast<uint8_t*>(stored.data());
  zs.avail_in = static_cast<uInt>(stored.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&zs, Z_FINISH);
  const bool whole = status == Z_STREAM_END && zs.avail_out == 0 && zs.avail_in == 0;
  inflateEnd(&zs);
  return whole;
}

}  // namespace

#ifdef PAKTON_HAVE_LIBDEFLATE

namespace {

struct TDecompressorFree {
  void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// One per thread, made once: extraction inflates thousands of records on its reading thread.
libdeflate_decompressor* ThreadDecompressor() {
  thread_local const std::unique_ptr<libdeflate_decompressor, TDecompressorFree> decompressor(
      libdeflate_alloc_decompressor());
  return decompressor.get();
}

}  // namespace

bool LibdeflateInflateWhole(std::span<const uint8_t> stored, std::span<uint8_t> out) {
  libdeflate_decompressor* decompressor = ThreadDecompressor();
  if (!decompressor) return false;
  size_t consumed = 0, produced = 0;
  // Given a place for the produced size, libdeflate reports success for short output too, hence
  // the comparison with out.size().
  return libdeflate_zlib_decompress_ex(decompressor, stored.data(), stored.size(), out.data(), out.size(),
                                       &consumed, &produced) == LIBDEFLATE_SUCCESS &&
         produced == out.size();
}

bool InflateWhole(std::span<const uint8_t> stored, std::span<uint8_t> out) {
  return LibdeflateInflateWhole(stored, out);
}

bool InflateRawWhole(std::span<const uint8_t> stored, std::span<uint8_t> out) {
  libdeflate_decompressor* decompressor = ThreadDecompressor();
  // Without a decompressor the zlib version takes over, whereas LibdeflateInflateWhole returns
  // false.
  if (!decompressor) return ZlibInflateRawWhole(stored, out);
  size_t consumed = 0, produced = 0;
  return libdeflate_deflate_decompress_ex(decompressor, stored.data(), stored.size(), out.data(), out.size(),
                                          &consumed, &produced) == LIBDEFLATE_SUCCESS &&
         produced == out.size() && consumed == stored.size();
}

// adler is the result for the data before this piece; a new checksum starts at 1.
uint32_t ContinueAdler32(uint32_t adler, std::span<const uint8_t> data) {
  return libdeflate_adler32(adler, data.data(), data.size());
}

#else

bool InflateWhole(std::span<const uint8_t> stored, std::span<uint8_t> out) { return ZlibInflateWhole(stored, out); }
uint32_t ContinueAdler32(uint32_t adler, std::span<const uint8_t> data) {
  return static_cast<uint32_t>(adler32_z(adler, data.data(), data.size()));
}
bool InflateRawWhole(std::span<const uint8_t> stored, std::span<uint8_t> out) {
  return ZlibInflateRawWhole(stored, out);
}

#endif

}  // namespace pakton
