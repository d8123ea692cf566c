/*
 * Converts between integers and big-endian bytes at any address, aligned or not, by copying and
 * swapping; the swap presumes a little-endian host. The bytes 01 02 03 04 load as 0x01020304.
 */
#pragma once
// Big-endian loads and stores of the hash functions.

#include <cstdint>
#include <cstring>

namespace pakton::endian {

inline uint32_t LoadBE32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return __builtin_bswap32(v);
}

inline uint64_t LoadBE64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

inline void StoreBE32(uint8_t* p, uint32_t v) {
  v = __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
}

inline void StoreBE64(uint8_t* p, uint64_t v) {
  v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}

}  // namespace pakton::endian
