/*
 * Computes SHA-512 in two ways that share one compression routine. Streaming input goes through a
 * context: it must be initialised, may be updated in pieces of any size, and is finished once,
 * after which it needs a new initialisation. Repeated hashing of a digest skips the context and
 * the byte order conversion and feeds the state words straight back as message words, through a
 * variant chosen for the processor. A descriptor wraps the streaming functions for callers that
 * reach the hash through the registry.
 */
#include "crypto/SHA512.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/Endian.h"
#include "platform/Bytes.h"

namespace pakton {
namespace {

using endian::StoreBE32;
using endian::LoadBE64;
using endian::StoreBE64;

constexpr THashState kInitialState = {
    0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
    0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};

constexpr std::array<uint64_t, 80> K = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc,
    0x3956c25bf348b538, 0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118,
    0xd807aa98a3030242, 0x12835b0145706fbe, 0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2,
    0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235, 0xc19bf174cf692694,
    0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5,
    0x983e5152ee66dfab, 0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4,
    0xc6e00bf33da88fc2, 0xd5a79147930aa725, 0x06ca6351e003826f, 0x142929670a0e6e70,
    0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed, 0x53380d139d95b3df,
    0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30,
    0xd192e819d6ef5218, 0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8,
    0x19a4c116b8d2d0c8, 0x1e376c085141ab53, 0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8,
    0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373, 0x682e6ff3d6b2b8a3,
    0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b,
    0xca273eceea26619c, 0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178,
    0x06f067aa72176fba, 0x0a637dc5a2c898a6, 0x113f9804bef90dae, 0x1b710b35131c471b,
    0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc, 0x431d67c49c100d4c,
    0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817};

[[gnu::always_inline]] inline uint64_t Sigma0(uint64_t x) { return std::rotr(x, 28) ^ std::rotr(x, 34) ^ std::rotr(x, 39); }
[[gnu::always_inline]] inline uint64_t Sigma1(uint64_t x) { return std::rotr(x, 14) ^ std::rotr(x, 18) ^ std::rotr(x, 41); }

// One round; the caller rotates the roles of the eight working variables instead of moving them.
// bc carries b ^ c, which is the next round's a ^ b, so Maj costs three operations.
[[gnu::always_inline]] inline void Round(uint64_t a, uint64_t b, uint64_t, uint64_t& d, uint64_t e,
                                         uint64_t f, uint64_t g, uint64_t& h, uint64_t kw,
                                         uint64_t& bc) {
  // The bracketed term takes the bit of f where e is 1 and the bit of g where e is 0, without
  // needing a complement.
  const uint64_t t1 = h + Sigma1(e) + (g ^ (e & (f ^ g))) + kw;
  const uint64_t ab = a ^ b;
  d += t1;
  // Majority of a, b and c: where a equals b the mask is 0 and b stands; where they differ, b
  // flips only if it also differs from c. With a=1, b=0, c=1 both masks are 1 and the result is 1.
  h = t1 + Sigma0(a) + (b ^ (ab & bc));
  bc = ab;
}

// Two message words side by side: the schedule runs in vector registers while the rounds
// use the scalar ones.
using TPair = uint64_t __attribute__((vector_size(16)));

// n must stay within 1..63, since a shift by the full 64 bits is undefined.
[[gnu::always_inline]] inline TPair Rotr(TPair x, int n) { return (x >> n) | (x << (64 - n)); }
[[gnu::always_inline]] inline TPair Gamma0(TPair x) { return Rotr(x, 1) ^ Rotr(x, 8) ^ (x >> 7); }
[[gnu::always_inline]] inline TPair Gamma1(TPair x) { return Rotr(x, 19) ^ Rotr(x, 61) ^ (x >> 6); }

// The message schedule as a ring: X[p] holds words 2p and 2p + 1 modulo 16; KW the same words
// with their round constants added, for the rounds to read.
struct TSchedule {
  TPair X[8];
  alignas(16) uint64_t KW[16];
};

[[gnu::always_inline]] inline TPair LoadPair(const uint64_t* p) {
  TPair v;
  // The copy allows sources with only 8-byte alignment, such as the round constants and the
  // message array.
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Words i and i + 1 (i = R0 + 16 + 2p) replace words i - 16 and i - 15 in pair p; the last
// sixteen rounds need no further words.
template <int R0>
[[gnu::always_inline]] inline void NextPair(TSchedule& w, int p) {
  // At R0 = 48 and p = 7 the constants read are 78 and 79, the last two; a further step would run
  // past the table.
  if constexpr (R0 < 64) {
    TPair* x = w.X;
    // These pairs straddle two ring slots. For p = 0 and R0 = 0 they are words 1, 2 and words 9,
    // 10. For p = 7 the second half comes from slot 0, which must already hold word 16, so the
    // pairs have to be advanced in the order 0 to 7.
    const TPair w15 = {x[p][1], x[(p + 1) & 7][0]};
    const TPair w7 = {x[(p + 4) & 7][1], x[(p + 5) & 7][0]};
    // Slot p still holds words i - 16 and i - 15, so adding in place supplies that term of the
    // recurrence. Slot p + 7 holds words i - 2 and i - 1, so neither new word depends on the
    // other.
    x[p] += Gamma0(w15) + w7 + Gamma1(x[(p + 7) & 7]);
    const TPair kw = x[p] + LoadPair(K.data() + R0 + 16 + 2 * p);
    std::memcpy(w.KW + 2 * p, &kw, sizeof kw);
  }
}

// Sixteen rounds from round R0, each pair of them followed by the schedule's next pair.
template <int R0>
[[gnu::always_inline]] inline void Rounds16(uint64_t* s, TSchedule& w, uint64_t& bc) {
  uint64_t &a = s[0], &b = s[1], &c = s[2], &d = s[3], &e = s[4], &f = s[5], &g = s[6], &h = s[7];
  const uint64_t* kw = w.KW;
  // Each call shifts the arguments by one place, because the round leaves the new a in h and the
  // new e in d. The next schedule pair overwrites the KW entries just used, so it may only follow
  // the two rounds that read them.
  Round(a, b, c, d, e, f, g, h, kw[0], bc);
  Round(h, a, b, c, d, e, f, g, kw[1], bc);
  NextPair<R0>(w, 0);
  Round(g, h, a, b, c, d, e, f, kw[2], bc);
  Round(f, g, h, a, b, c, d, e, kw[3], bc);
  NextPair<R0>(w, 1);
  Round(e, f, g, h, a, b, c, d, kw[4], bc);
  Round(d, e, f, g, h, a, b, c, kw[5], bc);
  NextPair<R0>(w, 2);
  Round(c, d, e, f, g, h, a, b, kw[6], bc);
  Round(b, c, d, e, f, g, h, a, kw[7], bc);
  NextPair<R0>(w, 3);
  // After eight rounds every name has its first role again, so the second half repeats the pattern
  // and s needs no reordering between calls.
  Round(a, b, c, d, e, f, g, h, kw[8], bc);
  Round(h, a, b, c, d, e, f, g, kw[9], bc);
  NextPair<R0>(w, 4);
  Round(g, h, a, b, c, d, e, f, kw[10], bc);
  Round(f, g, h, a, b, c, d, e, kw[11], bc);
  NextPair<R0>(w, 5);
  Round(e, f, g, h, a, b, c, d, kw[12], bc);
  Round(d, e, f, g, h, a, b, c, kw[13], bc);
  NextPair<R0>(w, 6);
  Round(c, d, e, f, g, h, a, b, kw[14], bc);
  Round(b, c, d, e, f, g, h, a, kw[15], bc);
  NextPair<R0>(w, 7);
}

// Compresses the 16 message words m into state; w is scratch space the caller wipes.
[[gnu::always_inline]] inline void CompressWords(THashState& state, const uint64_t* m, TSchedule& w) {
  for (int p = 0; p < 8; ++p) {
    w.X[p] = LoadPair(m + 2 * p);
    const TPair kw = w.X[p] + LoadPair(K.data() + 2 * p);
    std::memcpy(w.KW + 2 * p, &kw, sizeof kw);
  }
  uint64_t s[8];
  std::copy(state.begin(), state.end(), s);
  // The first round expects b ^ c here; later rounds, across all five groups, inherit it from
  // their predecessor.
  uint64_t bc = s[1] ^ s[2];
  Rounds16<0>(s, w, bc);
  Rounds16<16>(s, w, bc);
  Rounds16<32>(s, w, bc);
  Rounds16<48>(s, w, bc);
  Rounds16<64>(s, w, bc);
  for (int i = 0; i < 8; ++i) state[i] += s[i];
}

void Compress(THashState& state, const uint8_t* block) {
  uint64_t m[16];
  for (int i = 0; i < 16; ++i) m[i] = LoadBE64(block + 8 * i);
  TSchedule w;
  CompressWords(state, m, w);
  SecureWipe(m, sizeof m);
  SecureWipe(&w, sizeof w);
}

// Replaces words by the SHA-512 of the 64 bytes they hold (big-endian), times times: one block
// each, with constant padding words.
[[gnu::always_inline]] inline void IterateOf64(THashState& words, uint32_t times) {
  // A 64-byte message fits one block with its padding: word 8 is the 0x80 byte and zeros, word 15
  // the length of 512 bits. Only words 0 to 7 change between passes.
  uint64_t m[16] = {0, 0, 0, 0, 0, 0, 0, 0, uint64_t{1} << 63, 0, 0, 0, 0, 0, 0, 512};
  TSchedule w;
  for (uint32_t n = 0; n < times; ++n) {
    std::copy(words.begin(), words.end(), m);
    // Each pass is a separate message, so the state restarts; the old digest must be copied into m
    // first.
    words = kInitialState;
    CompressWords(words, m, w);
  }
  SecureWipe(m, sizeof m);
  SecureWipe(&w, sizeof w);
}

// The loop is always inlined, so each of these wrappers compiles its own copy for the instruction
// set it names.
void IteratePlain(THashState& words, uint32_t times) { IterateOf64(words, times); }

#if defined(__x86_64__)
// BMI2's rorx rotates without extra moves; AVX's three-operand forms and AVX-512's vector
// rotation shorten the schedule.
__attribute__((target("bmi2,avx2"))) void IterateAVX2(THashState& words, uint32_t times) {
  IterateOf64(words, times);
}

__attribute__((target("bmi2,avx2,avx512f,avx512vl"))) void IterateAVX512(THashState& words, uint32_t times) {
  IterateOf64(words, times);
}

// Chosen once during static initialisation, widest set first because an AVX-512 processor passes
// the AVX2 test as well.
auto* const kIterate = [] {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("bmi2")) return IterateAVX512;
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2")) return IterateAVX2;
  return IteratePlain;
}();
#else
auto* const kIterate = IteratePlain;
#endif

// Adds to the 128-bit message length kept in four 32-bit words.
void AddBits(THashContext& ctx, uint64_t low, uint64_t high) {
  uint64_t lo = ctx.MLen[0] | uint64_t{ctx.MLen[1]} << 32;
  uint64_t hi = ctx.MLen[2] | uint64_t{ctx.MLen[3]} << 32;
  lo += low;
  // An unsigned sum smaller than its addend has wrapped: 2^64 - 8 plus 16 gives 8, so 1 carries
  // into the high half.
  hi += high + (lo < low ? 1 : 0);
  ctx.MLen = {static_cast<uint32_t>(lo), static_cast<uint32_t>(lo >> 32), static_cast<uint32_t>(hi),
              static_cast<uint32_t>(hi >> 32)};
}

THashDigest Finish(THashContext& ctx, uint8_t lastByte) {
  size_t n = ctx.Index;
  // Update leaves Index below 128, so there is room for this byte. With 111 bytes waiting n
  // becomes 112 and the length still fits; with 112 a second block is needed.
  ctx.Buffer[n++] = lastByte;
  // The length takes the last 16 bytes of a block; use a second block when they are taken.
  if (n > kSha512BlockSize - 16) {
    std::memset(ctx.Buffer.data() + n, 0, kSha512BlockSize - n);
    Compress(ctx.Hash, ctx.Buffer.data());
    n = 0;
  }
  std::memset(ctx.Buffer.data() + n, 0, kSha512BlockSize - 16 - n);
  // The least significant word goes to offset 124 and the most significant to 112, which makes the
  // length one big-endian number.
  for (int i = 0; i < 4; ++i) StoreBE32(ctx.Buffer.data() + kSha512BlockSize - 4 * (i + 1), ctx.MLen[i]);
  Compress(ctx.Hash, ctx.Buffer.data());
  THashDigest digest;
  for (int i = 0; i < 8; ++i) StoreBE64(digest.data() + 8 * i, ctx.Hash[i]);
  SecureWipe(&ctx, sizeof ctx);
  return digest;
}

// The descriptor hands the digest back through a reference, so the two finals need these adapters.
void DescFinal(THashContext& ctx, THashDigest& digest) { digest = Sha512Final(ctx); }

void DescFinalBit(THashContext& ctx, THashDigest& digest, uint8_t bData, unsigned bitLen) {
  digest = Sha512FinalBits(ctx, bData, bitLen);
}

constexpr uint32_t kSha512OID[] = {2, 16, 840, 1, 101, 3, 4, 2, 3};

constexpr THashDesc kSha512Desc = {
    .HSig = kHashSig,
    .HDSize = kHashDescSize,
    .HDVersion = kHashDescVersion,
    .HBlockLen = kSha512BlockSize,
    .HDigestlen = kSha512DigestSize,
    .HInit = Sha512Init,
    .HFinal = DescFinal,
    .HUpdateXL = Sha512Update,
    .HAlgNum = kSha512AlgNum,
    .HName = "SHA512",
    .HPtrOID = kSha512OID,
    .HLenOID = std::size(kSha512OID),
    .HFill = 0,
    .HFinalBit = DescFinalBit,
    .HReserved = 0,
};

}  // namespace

void Sha512Init(THashContext& ctx) {
  ctx.Hash = kInitialState;
  ctx.MLen.fill(0);
  ctx.Buffer.fill(0);
  ctx.Index = 0;
}

void Sha512Update(THashContext& ctx, const void* data, size_t length) {
  // Bytes to bits is a shift by 3; the three bits pushed out at the top go into the high half.
  AddBits(ctx, uint64_t{length} << 3, uint64_t{length} >> 61);
  const auto* p = static_cast<const uint8_t*>(data);
  if (ctx.Index > 0) {
    const size_t take = std::min<size_t>(length, kSha512BlockSize - ctx.Index);
    std::memcpy(ctx.Buffer.data() + ctx.Index, p, take);
    ctx.Index += static_cast<uint32_t>(take);
    p += take;
    length -= take;
    // Still short of a block: the bytes wait for the next update or the final.
    if (ctx.Index < kSha512BlockSize) return;
    Compress(ctx.Hash, ctx.Buffer.data());
    ctx.Index = 0;
  }
  for (; length >= kSha512BlockSize; p += kSha512BlockSize, length -= kSha512BlockSize)
    Compress(ctx.Hash, p);
  if (length > 0) std::memcpy(ctx.Buffer.data(), p, length);
  ctx.Index = static_cast<uint32_t>(length);
}

THashDigest Sha512Final(THashContext& ctx) { return Finish(ctx, 0x80); }

THashDigest Sha512FinalBits(THashContext& ctx, uint8_t bData, unsigned bitLen) {
  bitLen &= 7;
  AddBits(ctx, bitLen, 0);
  // With bitLen 3 and bData 0xB6 the mask keeps 0xA0, and the end marker 0x10 makes 0xB0. With
  // bitLen 0 nothing is kept and the byte is 0x80, as in the plain final.
  const uint8_t kept = static_cast<uint8_t>(bData & ~(0xFFu >> bitLen));
  return Finish(ctx, static_cast<uint8_t>(kept | (0x80u >> bitLen)));
}

THashDigest Sha512Digest(const void* data, size_t length) {
  THashContext ctx;
  Sha512Init(ctx);
  Sha512Update(ctx, data, length);
  return Sha512Final(ctx);
}

void Sha512Iterate(THashDigest& digest, uint32_t times) {
  if (times == 0) return;
  THashState words;
  // Byte order is converted once before and once after the loop, not in every iteration.
  for (int i = 0; i < 8; ++i) words[i] = LoadBE64(digest.data() + 8 * i);
  kIterate(words, times);
  for (int i = 0; i < 8; ++i) StoreBE64(digest.data() + 8 * i, words[i]);
  SecureWipe(words);
}

const THashDesc& Sha512Descriptor() { return kSha512Desc; }

}  // namespace pakton
