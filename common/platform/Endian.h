/*
 * Moves integers between memory and variables through memcpy, so the address needs no alignment.
 * The caller must provide as many bytes as the type is wide, as nothing here checks bounds.
 */
#pragma once
// Loads and stores of fixed-size integers: big-endian for the hash functions, little-endian
// for the file formats.

#include <bit>
#include <cstdint>
#include <cstring>

namespace pakton::endian {

// On a little-endian host the swap brings the first byte to the top: 12 34 56 78 loads as
// 0x12345678.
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

// A size other than 2 or 4 is treated as 8 bytes.
template <class T>
constexpr T ByteSwap(T v) {
  if constexpr (sizeof(T) == 2) return static_cast<T>(__builtin_bswap16(v));
  else if constexpr (sizeof(T) == 4) return static_cast<T>(__builtin_bswap32(v));
  else return static_cast<T>(__builtin_bswap64(v));
}

template <class T>
inline T LoadLE(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  // Decided at compile time, so little-endian hosts pay nothing. The bytes 01 02 load as 0x0201.
  if constexpr (std::endian::native == std::endian::big) v = ByteSwap(v);
  return v;
}

template <class T>
inline void StoreLE(uint8_t* p, T v) {
  if constexpr (std::endian::native == std::endian::big) v = ByteSwap(v);
  std::memcpy(p, &v, sizeof v);
}

inline uint16_t LoadLE16(const uint8_t* p) { return LoadLE<uint16_t>(p); }
inline uint32_t LoadLE32(const uint8_t* p) { return LoadLE<uint32_t>(p); }
inline uint64_t LoadLE64(const uint8_t* p) { return LoadLE<uint64_t>(p); }
// The type of v selects the template's width, hence how many bytes are written.
inline void StoreLE16(uint8_t* p, uint16_t v) { StoreLE(p, v); }
inline void StoreLE32(uint8_t* p, uint32_t v) { StoreLE(p, v); }
inline void StoreLE64(uint8_t* p, uint64_t v) { StoreLE(p, v); }

}  // namespace pakton::endian
