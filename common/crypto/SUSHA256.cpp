/*
 * Computes SHA-256 over input that arrives in pieces. The context keeps the chaining state, the
 * byte total and an unfinished block; updates compress each full block at once, and the final adds
 * padding and length. A context must be initialised before use and again after the final, which
 * wipes it.
 */
#include "crypto/SUSHA256.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/Endian.h"
#include "platform/Bytes.h"

namespace pakton {
namespace {

using endian::LoadBE32;
using endian::StoreBE32;

constexpr std::array<uint32_t, 64> K = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

void Compress(std::array<uint32_t, 8>& state, const uint8_t* block) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i) w[i] = LoadBE32(block + 4 * i);
  // Each word depends on ones up to 16 places back, so the array has to be filled in ascending
  // order.
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  for (int i = 0; i < 64; ++i) {
    // The second bracket picks f where e has a 1 bit and g where it has a 0.
    const uint32_t t1 = h + (std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25)) +
                        ((e & f) ^ (~e & g)) + K[i] + w[i];
    const uint32_t t2 =
        (std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // The variables move down one place, starting from h so that no value is overwritten before it
    // is passed on. Both sums were taken before the move because they need the old values.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // Adding the working values to the old state chains this block to the ones before it.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
  SecureWipe(w, sizeof w);
}

}  // namespace

void Sha256Init(TSha256Context& ctx) {
  ctx.Count = 0;
  ctx.Buffer.fill(0);
  ctx.BufferLength = 0;
  ctx.State = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
               0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
}

void Sha256Update(TSha256Context& ctx, const void* data, size_t length) {
  const auto* p = static_cast<const uint8_t*>(data);
  ctx.Count += length;
  if (ctx.BufferLength > 0) {
    // Tops up a block left from an earlier call, taking no more than it lacks: with 60 bytes
    // waiting and 10 arriving, 4 complete the block and 6 go on.
    const size_t take = std::min<size_t>(length, kSha256BlockSize - ctx.BufferLength);
    std::memcpy(ctx.Buffer.data() + ctx.BufferLength, p, take);
    ctx.BufferLength += static_cast<uint32_t>(take);
    p += take;
    length -= take;
    if (ctx.BufferLength < kSha256BlockSize) return;
    Compress(ctx.State, ctx.Buffer.data());
    ctx.BufferLength = 0;
  }
  // Whole blocks are compressed straight from the caller's memory, without passing through the
  // buffer.
  for (; length >= kSha256BlockSize; p += kSha256BlockSize, length -= kSha256BlockSize)
    Compress(ctx.State, p);
  if (length > 0) std::memcpy(ctx.Buffer.data(), p, length);
  // Stays below 64 here, which guarantees the final a free byte for its marker.
  ctx.BufferLength = static_cast<uint32_t>(length);
}

TSha256Digest Sha256Final(TSha256Context& ctx) {
  // Taken before padding, since the length covers message bytes only; it wraps modulo 2^64.
  const uint64_t bitCount = ctx.Count * 8;
  size_t n = ctx.BufferLength;
  // With 55 bytes waiting n becomes 56 and one block is enough; with 56 it becomes 57 and a second
  // block follows.
  ctx.Buffer[n++] = 0x80;
  // The length needs the last 8 bytes of a block; take a second block when they are used.
  if (n > kSha256BlockSize - 8) {
    std::memset(ctx.Buffer.data() + n, 0, kSha256BlockSize - n);
    Compress(ctx.State, ctx.Buffer.data());
    n = 0;
  }
  std::memset(ctx.Buffer.data() + n, 0, kSha256BlockSize - 8 - n);
  // The high half goes first, so offsets 56 to 63 form one big-endian 64-bit number.
  StoreBE32(ctx.Buffer.data() + 56, static_cast<uint32_t>(bitCount >> 32));
  StoreBE32(ctx.Buffer.data() + 60, static_cast<uint32_t>(bitCount));
  Compress(ctx.State, ctx.Buffer.data());
  TSha256Digest digest;
  for (int i = 0; i < 8; ++i) StoreBE32(digest.data() + 4 * i, ctx.State[i]);
  SecureWipe(&ctx, sizeof ctx);
  return digest;
}

TSha256Digest Sha256Digest(const void* data, size_t length) {
  TSha256Context ctx;
  Sha256Init(ctx);
  Sha256Update(ctx, data, length);
  return Sha256Final(ctx);
}

}  // namespace pakton
