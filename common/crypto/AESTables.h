#pragma once
// AES S-boxes and the round tables of the portable engine, built at compile time.
// State columns are little-endian words: row 0 in the low byte.

#include <array>
#include <bit>
#include <cstdint>

namespace pakton::aes {

constexpr uint8_t XTime(uint8_t x) { return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0)); }

constexpr uint8_t Mul(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  for (; b; b >>= 1, a = XTime(a))
    if (b & 1) product ^= a;
  return product;
}

constexpr uint8_t Rotl8(uint8_t x, int n) { return static_cast<uint8_t>((x << n) | (x >> (8 - n))); }

constexpr std::array<uint8_t, 256> MakeSBox() {
  std::array<uint8_t, 256> box{};
  // p walks the multiplicative group by powers of 3, q by powers of its inverse.
  uint8_t p = 1, q = 1;
  do {
    p = static_cast<uint8_t>(p ^ XTime(p));
    q = static_cast<uint8_t>(q ^ (q << 1));
    q = static_cast<uint8_t>(q ^ (q << 2));
    q = static_cast<uint8_t>(q ^ (q << 4));
    if (q & 0x80) q ^= 0x09;
    box[p] = static_cast<uint8_t>(q ^ Rotl8(q, 1) ^ Rotl8(q, 2) ^ Rotl8(q, 3) ^ Rotl8(q, 4) ^ 0x63);
  } while (p != 1);
  box[0] = 0x63;
  return box;
}

constexpr std::array<uint8_t, 256> MakeInvSBox(const std::array<uint8_t, 256>& box) {
  std::array<uint8_t, 256> inv{};
  for (int i = 0; i < 256; ++i) inv[box[i]] = static_cast<uint8_t>(i);
  return inv;
}

constexpr uint32_t Column(uint8_t r0, uint8_t r1, uint8_t r2, uint8_t r3) {
  return uint32_t{r0} | uint32_t{r1} << 8 | uint32_t{r2} << 16 | uint32_t{r3} << 24;
}

inline constexpr std::array<uint8_t, 256> kSBox = MakeSBox();
inline constexpr std::array<uint8_t, 256> kInvSBox = MakeInvSBox(kSBox);

// Te[i][x]: SubBytes then MixColumns of byte x in row i; Td likewise for the inverse.
using TRoundTables = std::array<std::array<uint32_t, 256>, 4>;

constexpr TRoundTables MakeTe() {
  TRoundTables t{};
  for (int x = 0; x < 256; ++x) {
    const uint8_t s = kSBox[x];
    t[0][x] = Column(Mul(s, 2), s, s, Mul(s, 3));
    for (int i = 1; i < 4; ++i) t[i][x] = std::rotl(t[0][x], 8 * i);
  }
  return t;
}

constexpr TRoundTables MakeTd() {
  TRoundTables t{};
  for (int x = 0; x < 256; ++x) {
    const uint8_t s = kInvSBox[x];
    t[0][x] = Column(Mul(s, 14), Mul(s, 9), Mul(s, 13), Mul(s, 11));
    for (int i = 1; i < 4; ++i) t[i][x] = std::rotl(t[0][x], 8 * i);
  }
  return t;
}

inline constexpr TRoundTables kTe = MakeTe();
inline constexpr TRoundTables kTd = MakeTd();

}  // namespace pakton::aes
