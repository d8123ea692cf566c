#include <zlib.h>

#include <climits>
#include <memory>

#include "package/Compression.h"

#ifdef PAKTON_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace pakton {

bool ZlibInflateWhole(std::span<const uint8_t> stored, std::span<uint8_t> out) {
  if (stored.size() > UINT_MAX || out.size() > UINT_MAX) return false;
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  zs.next_in = const_cast<uint8_t*>(stored.data());
  zs.avail_in = static_cast<uInt>(stored.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&zs, Z_FINISH);
  const bool whole = status == Z_STREAM_END && zs.avail_out == 0;
  inflateEnd(&zs);
  return whole;
}

#ifdef PAKTON_HAVE_LIBDEFLATE

namespace {

struct TDecompressorFree {
  void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

}  // namespace

bool LibdeflateInflateWhole(std::span<const uint8_t> stored, std::span<uint8_t> out) {
  // One per thread, made once: extraction inflates thousands of records on its reading thread.
  thread_local const std::unique_ptr<libdeflate_decompressor, TDecompressorFree> decompressor(
      libdeflate_alloc_decompressor());
  if (!decompressor) return false;
  size_t consumed = 0, produced = 0;
  return libdeflate_zlib_decompress_ex(decompressor.get(), stored.data(), stored.size(), out.data(), out.size(),
                                       &consumed, &produced) == LIBDEFLATE_SUCCESS &&
         produced == out.size();
}

bool InflateWhole(std::span<const uint8_t> stored, std::span<uint8_t> out) {
  return LibdeflateInflateWhole(stored, out);
}

#else

bool InflateWhole(std::span<const uint8_t> stored, std::span<uint8_t> out) { return ZlibInflateWhole(stored, out); }

#endif

}  // namespace pakton
