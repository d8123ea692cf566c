/*
 * Runs AES-256 on the processor's AES instructions, in ECB and CBC mode. Blocks that do not depend
 * on each other go through eight at a time, and leftovers singly. Encrypting one CBC chain is
 * serial, so the multi-chain routine fills the eight lanes from different chains instead. Callers
 * must see Supported return true before using the rest: on other processor families it returns
 * false and the remaining functions do nothing.
 */
#include "crypto/AESNI.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

// Allows the intrinsics in the marked functions alone, without building everything else for
// AES-NI. Such a function must not run on a processor that lacks the instructions.
#define PAKTON_AESNI __attribute__((target("aes,sse2")))

namespace pakton::aesni {
namespace {

// Blocks in flight at once: enough to hide the latency of the round instructions.
constexpr size_t kLanes = 8;

struct TRoundKeys {
  __m128i K[15];
};

// These are aligned loads, so a key schedule that is not on a 16-byte boundary faults; data blocks
// use unaligned ones.
PAKTON_AESNI inline TRoundKeys LoadKeys(const uint8_t* rk) {
  TRoundKeys keys;
  for (int r = 0; r < 15; ++r) keys.K[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(rk + 16 * r));
  return keys;
}

PAKTON_AESNI inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
PAKTON_AESNI inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

PAKTON_AESNI inline __m128i Encrypt1(const TRoundKeys& k, __m128i b) {
  b = _mm_xor_si128(b, k.K[0]);
  for (int r = 1; r < 14; ++r) b = _mm_aesenc_si128(b, k.K[r]);
  return _mm_aesenclast_si128(b, k.K[14]);
}

// The instructions implement the equivalent inverse cipher, so k must be the inverse schedule, in
// which K[0] is the last encryption round key.
PAKTON_AESNI inline __m128i Decrypt1(const TRoundKeys& k, __m128i b) {
  b = _mm_xor_si128(b, k.K[0]);
  for (int r = 1; r < 14; ++r) b = _mm_aesdec_si128(b, k.K[r]);
  return _mm_aesdeclast_si128(b, k.K[14]);
}

// Each round passes over all eight lanes before the next begins, so that no instruction has to
// wait for the one just before it.
template <bool Decrypt>
PAKTON_AESNI inline void CryptLanes(const TRoundKeys& k, __m128i* b) {
  for (size_t i = 0; i < kLanes; ++i) b[i] = _mm_xor_si128(b[i], k.K[0]);
  for (int r = 1; r < 14; ++r)
    for (size_t i = 0; i < kLanes; ++i)
      b[i] = Decrypt ? _mm_aesdec_si128(b[i], k.K[r]) : _mm_aesenc_si128(b[i], k.K[r]);
  for (size_t i = 0; i < kLanes; ++i)
    b[i] = Decrypt ? _mm_aesdeclast_si128(b[i], k.K[14]) : _mm_aesenclast_si128(b[i], k.K[14]);
}

// Nineteen blocks run as two groups of eight and three singles. A group is loaded in full before
// it is stored, which lets in and out be the same buffer.
template <bool Decrypt>
PAKTON_AESNI void CryptECB(const uint8_t* rk, const uint8_t* in, uint8_t* out, size_t blocks) {
  const TRoundKeys k = LoadKeys(rk);
  for (; blocks >= kLanes; blocks -= kLanes, in += 16 * kLanes, out += 16 * kLanes) {
    __m128i b[kLanes];
    for (size_t i = 0; i < kLanes; ++i) b[i] = Load(in + 16 * i);
    CryptLanes<Decrypt>(k, b);
    for (size_t i = 0; i < kLanes; ++i) Store(out + 16 * i, b[i]);
  }
  for (; blocks > 0; --blocks, in += 16, out += 16)
    Store(out, Decrypt ? Decrypt1(k, Load(in)) : Encrypt1(k, Load(in)));
}

}  // namespace

bool Supported() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse2");
}

void EncryptECB(const uint8_t* rk, const uint8_t* in, uint8_t* out, size_t blocks) {
  CryptECB<false>(rk, in, out, blocks);
}

void DecryptECB(const uint8_t* rk, const uint8_t* in, uint8_t* out, size_t blocks) {
  CryptECB<true>(rk, in, out, blocks);
}

PAKTON_AESNI void EncryptCBC(const uint8_t* rk, uint8_t* iv, const uint8_t* in, uint8_t* out,
                             size_t blocks) {
  const TRoundKeys k = LoadKeys(rk);
  __m128i chain = Load(iv);
  for (; blocks > 0; --blocks, in += 16, out += 16) {
    chain = Encrypt1(k, _mm_xor_si128(chain, Load(in)));
    Store(out, chain);
  }
  Store(iv, chain);
}

// A chain waits for its previous block to leave the cipher, so eight chains take turns: the
// rounds of one block run while the others' are in flight. A lane without a chain encrypts a
// block nobody reads; that costs nothing, as the lanes' rounds overlap anyway.
PAKTON_AESNI void EncryptCBCChains(const uint8_t* rk, TChain* chains, size_t count, bool firstOnly) {
  const TRoundKeys k = LoadKeys(rk);
  TChain* lane[kLanes] = {};
  __m128i state[kLanes];
  for (size_t i = 0; i < kLanes; ++i) state[i] = _mm_setzero_si128();
  // An empty first chain never enters a lane, so its end would go unnoticed below.
  if (firstOnly && (count == 0 || chains[0].Blocks == 0)) return;
  size_t next = 0, busy = 0;
  for (;;) {
    for (size_t i = 0; i < kLanes; ++i) {
      while (!lane[i] && next < count) {
        TChain& chain = chains[next++];
        if (chain.Blocks == 0) continue;
        lane[i] = &chain;
        state[i] = Load(chain.IV);
        ++busy;
      }
    }
    if (busy == 0) return;
    if (busy == 1 && next == count) break;  // the last chain alone goes faster on its own
    __m128i b[kLanes];
    for (size_t i = 0; i < kLanes; ++i) b[i] = lane[i] ? _mm_xor_si128(state[i], Load(lane[i]->In)) : state[i];
    CryptLanes<false>(k, b);
    bool firstThrough = false;
    for (size_t i = 0; i < kLanes; ++i) {
      state[i] = b[i];
      TChain* chain = lane[i];
      if (!chain) continue;
      Store(chain->Out, b[i]);
      chain->In += 16;
      chain->Out += 16;
      if (--chain->Blocks > 0) continue;
      firstThrough |= chain == &chains[0];
      // While a chain holds a lane, its chaining value lives in state; IV is brought up to date
      // only when the chain leaves or the turns stop.
      Store(chain->IV, b[i]);
      lane[i] = nullptr;
      --busy;
    }
    // Chains of 2, 5 and 3 blocks stop after two turns with 0, 3 and 1 left, and their updated
    // fields let a later call resume.
    if (firstOnly && firstThrough) {
      for (size_t i = 0; i < kLanes; ++i)
        if (lane[i]) Store(lane[i]->IV, state[i]);
      return;
    }
  }
  // Only a lone chain gets here. With firstOnly it is the first one, since its end would have
  // returned above.
  for (size_t i = 0; i < kLanes; ++i) {
    TChain* chain = lane[i];
    if (!chain) continue;
    Store(chain->IV, state[i]);
    EncryptCBC(rk, chain->IV, chain->In, chain->Out, chain->Blocks);
    chain->In += 16 * chain->Blocks;
    chain->Out += 16 * chain->Blocks;
    chain->Blocks = 0;
  }
}

// Decryption has no chain through the cipher, so eight blocks run side by side.
PAKTON_AESNI void DecryptCBC(const uint8_t* rk, uint8_t* iv, const uint8_t* in, uint8_t* out,
                             size_t blocks) {
  const TRoundKeys k = LoadKeys(rk);
  __m128i chain = Load(iv);
  for (; blocks >= kLanes; blocks -= kLanes, in += 16 * kLanes, out += 16 * kLanes) {
    __m128i c[kLanes], b[kLanes];
    // The cipher blocks are kept in c because an in-place store overwrites them, and each is
    // needed to unchain the block after it.
    for (size_t i = 0; i < kLanes; ++i) b[i] = c[i] = Load(in + 16 * i);
    CryptLanes<true>(k, b);
    Store(out, _mm_xor_si128(b[0], chain));
    for (size_t i = 1; i < kLanes; ++i) Store(out + 16 * i, _mm_xor_si128(b[i], c[i - 1]));
    chain = c[kLanes - 1];
  }
  for (; blocks > 0; --blocks, in += 16, out += 16) {
    const __m128i c = Load(in);
    Store(out, _mm_xor_si128(Decrypt1(k, c), chain));
    chain = c;
  }
  Store(iv, chain);
}

}  // namespace pakton::aesni

#else

namespace pakton::aesni {

bool Supported() { return false; }
void EncryptECB(const uint8_t*, const uint8_t*, uint8_t*, size_t) {}
void DecryptECB(const uint8_t*, const uint8_t*, uint8_t*, size_t) {}
void EncryptCBC(const uint8_t*, uint8_t*, const uint8_t*, uint8_t*, size_t) {}
void DecryptCBC(const uint8_t*, uint8_t*, const uint8_t*, uint8_t*, size_t) {}
void EncryptCBCChains(const uint8_t*, TChain*, size_t, bool) {}

}  // namespace pakton::aesni

#endif
