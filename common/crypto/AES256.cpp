/*
 * Encrypts and decrypts 16-byte blocks with AES-256, singly (ECB) or chained (CBC), on the
 * processor's AES instructions or in portable table code. The constructor picks the engine and
 * expands the key into two schedules, one per direction, which the block methods then only read.
 * Chaining state lives with the caller in the IV, so one object can serve several independent
 * chains.
 */
#include "crypto/AES256.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "crypto/AESNI.h"
#include "crypto/AESTables.h"
#include "platform/Bytes.h"
#include "platform/Endian.h"

namespace pakton {
namespace {

using aes::kInvSBox;
using aes::kSBox;
using aes::kTd;
using aes::kTe;

// Read when a TAES256 is constructed; objects that already exist keep the engine they started
// with.
std::atomic<bool> gForcePortable{false};

using endian::LoadLE32;
using endian::StoreLE32;

// Byte 0 is the lowest. As words are loaded little-endian, it is also the first byte in memory,
// the top row of an AES column.
inline uint8_t Byte(uint32_t w, int i) { return static_cast<uint8_t>(w >> (8 * i)); }

uint32_t SubWord(uint32_t w) {
  return aes::Column(kSBox[Byte(w, 0)], kSBox[Byte(w, 1)], kSBox[Byte(w, 2)], kSBox[Byte(w, 3)]);
}

// InvMixColumns of one column: the inverse tables undo the S-box they include.
uint32_t InvMixColumn(uint32_t w) {
  return kTd[0][kSBox[Byte(w, 0)]] ^ kTd[1][kSBox[Byte(w, 1)]] ^ kTd[2][kSBox[Byte(w, 2)]] ^
         kTd[3][kSBox[Byte(w, 3)]];
}

// Fills both schedules from one key. A key shorter than 32 bytes is padded with zeros and a longer
// one is cut, so keys differing only after byte 32 give the same schedule.
void ExpandKey(std::span<const uint8_t> key, TAESExpandedKey256& enc, TAESExpandedKey256& dec) {
  constexpr int kWords = 4 * (kAESRounds + 1);
  uint32_t w[kWords];
  uint8_t padded[kAESKeySize] = {};
  std::copy_n(key.begin(), std::min(key.size(), kAESKeySize), padded);
  for (int i = 0; i < 8; ++i) w[i] = LoadLE32(padded + 4 * i);
  uint8_t rcon = 1;
  for (int i = 8; i < kWords; ++i) {
    uint32_t t = w[i - 1];
    if (i % 8 == 0) {
      // In little-endian words a rotation right by 8 is the key schedule's RotWord: bytes a0 a1 a2
      // a3 become a1 a2 a3 a0. The round constant belongs to the first byte, hence the plain XOR
      // into the low end.
      t = SubWord(std::rotr(t, 8)) ^ rcon;
      rcon = aes::XTime(rcon);
    } else if (i % 8 == 4) {
      // The additional substitution in the middle of each eight words belongs to 256-bit keys
      // only.
      t = SubWord(t);
    }
    w[i] = w[i - 8] ^ t;
  }
  for (int i = 0; i < kWords; ++i) StoreLE32(enc.Bytes.data() + 4 * i, w[i]);
  // Equivalent inverse cipher: round keys in reverse, inner ones through InvMixColumns.
  for (int r = 0; r <= kAESRounds; ++r) {
    for (int c = 0; c < 4; ++c) {
      // With 14 rounds, r = 0 takes words 56 to 59 and r = 14 takes words 0 to 3.
      uint32_t k = w[4 * (kAESRounds - r) + c];
      if (r != 0 && r != kAESRounds) k = InvMixColumn(k);
      StoreLE32(dec.Bytes.data() + 16 * r + 4 * c, k);
    }
  }
  // Both buffers hold key material that would otherwise stay behind on the stack.
  SecureWipe(w, sizeof w);
  SecureWipe(padded, sizeof padded);
}

// Each table lookup does the S-box and the column mixing at once; taking byte i from the column i
// places further on does ShiftRows. The whole input is loaded before anything is stored, so in and
// out may be the same block.
void PortableEncryptBlock(const uint8_t* rk, const uint8_t* in, uint8_t* out) {
  uint32_t s0 = LoadLE32(in) ^ LoadLE32(rk), s1 = LoadLE32(in + 4) ^ LoadLE32(rk + 4);
  uint32_t s2 = LoadLE32(in + 8) ^ LoadLE32(rk + 8), s3 = LoadLE32(in + 12) ^ LoadLE32(rk + 12);
  for (int r = 1; r < kAESRounds; ++r) {
    const uint8_t* k = rk + 16 * r;
    const uint32_t t0 = kTe[0][Byte(s0, 0)] ^ kTe[1][Byte(s1, 1)] ^ kTe[2][Byte(s2, 2)] ^ kTe[3][Byte(s3, 3)] ^ LoadLE32(k);
    const uint32_t t1 = kTe[0][Byte(s1, 0)] ^ kTe[1][Byte(s2, 1)] ^ kTe[2][Byte(s3, 2)] ^ kTe[3][Byte(s0, 3)] ^ LoadLE32(k + 4);
    const uint32_t t2 = kTe[0][Byte(s2, 0)] ^ kTe[1][Byte(s3, 1)] ^ kTe[2][Byte(s0, 2)] ^ kTe[3][Byte(s1, 3)] ^ LoadLE32(k + 8);
    const uint32_t t3 = kTe[0][Byte(s3, 0)] ^ kTe[1][Byte(s0, 1)] ^ kTe[2][Byte(s1, 2)] ^ kTe[3][Byte(s2, 3)] ^ LoadLE32(k + 12);
    // Replaced only after all four are computed, since each new column needs bytes from all four
    // old ones.
    s0 = t0, s1 = t1, s2 = t2, s3 = t3;
  }
  const uint8_t* k = rk + 16 * kAESRounds;
  // The last round has no MixColumns, so it uses the bare S-box instead of the combined tables.
  auto last = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return aes::Column(kSBox[Byte(a, 0)], kSBox[Byte(b, 1)], kSBox[Byte(c, 2)], kSBox[Byte(d, 3)]);
  };
  StoreLE32(out, last(s0, s1, s2, s3) ^ LoadLE32(k));
  StoreLE32(out + 4, last(s1, s2, s3, s0) ^ LoadLE32(k + 4));
  StoreLE32(out + 8, last(s2, s3, s0, s1) ^ LoadLE32(k + 8));
  StoreLE32(out + 12, last(s3, s0, s1, s2) ^ LoadLE32(k + 12));
}

// Mirrors PortableEncryptBlock with the bytes taken from columns in the opposite direction (s0,
// s3, s2, s1), which undoes ShiftRows. rk must be the decryption schedule, whose keys are already
// reversed, so it too is walked upwards.
void PortableDecryptBlock(const uint8_t* rk, const uint8_t* in, uint8_t* out) {
  uint32_t s0 = LoadLE32(in) ^ LoadLE32(rk), s1 = LoadLE32(in + 4) ^ LoadLE32(rk + 4);
  uint32_t s2 = LoadLE32(in + 8) ^ LoadLE32(rk + 8), s3 = LoadLE32(in + 12) ^ LoadLE32(rk + 12);
  for (int r = 1; r < kAESRounds; ++r) {
    const uint8_t* k = rk + 16 * r;
    const uint32_t t0 = kTd[0][Byte(s0, 0)] ^ kTd[1][Byte(s3, 1)] ^ kTd[2][Byte(s2, 2)] ^ kTd[3][Byte(s1, 3)] ^ LoadLE32(k);
    const uint32_t t1 = kTd[0][Byte(s1, 0)] ^ kTd[1][Byte(s0, 1)] ^ kTd[2][Byte(s3, 2)] ^ kTd[3][Byte(s2, 3)] ^ LoadLE32(k + 4);
    const uint32_t t2 = kTd[0][Byte(s2, 0)] ^ kTd[1][Byte(s1, 1)] ^ kTd[2][Byte(s0, 2)] ^ kTd[3][Byte(s3, 3)] ^ LoadLE32(k + 8);
    const uint32_t t3 = kTd[0][Byte(s3, 0)] ^ kTd[1][Byte(s2, 1)] ^ kTd[2][Byte(s1, 2)] ^ kTd[3][Byte(s0, 3)] ^ LoadLE32(k + 12);
    s0 = t0, s1 = t1, s2 = t2, s3 = t3;
  }
  const uint8_t* k = rk + 16 * kAESRounds;
  auto last = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return aes::Column(kInvSBox[Byte(a, 0)], kInvSBox[Byte(b, 1)], kInvSBox[Byte(c, 2)],
                       kInvSBox[Byte(d, 3)]);
  };
  StoreLE32(out, last(s0, s3, s2, s1) ^ LoadLE32(k));
  StoreLE32(out + 4, last(s1, s0, s3, s2) ^ LoadLE32(k + 4));
  StoreLE32(out + 8, last(s2, s1, s0, s3) ^ LoadLE32(k + 8));
  StoreLE32(out + 12, last(s3, s2, s1, s0) ^ LoadLE32(k + 12));
}

inline void XorBlock(uint8_t* dst, const uint8_t* a, const uint8_t* b) {
  for (size_t i = 0; i < kAESBlockSize; ++i) dst[i] = a[i] ^ b[i];
}

}  // namespace

bool AESNIAvailable() {
  // The processor is asked once, on the first call; the initialization of a local static is
  // thread-safe.
  static const bool available = aesni::Supported();
  return available;
}

TAESEngine ActiveAESEngine() {
  return AESNIAvailable() && !gForcePortable.load() ? TAESEngine::aeAESNI : TAESEngine::aePortable;
}

void ForcePortableAES(bool force) { gForcePortable.store(force); }

TAES256::TAES256(std::span<const uint8_t> key) : FEngine(ActiveAESEngine()) {
  ExpandKey(key, FEncrypt, FDecrypt);
}

TAES256::~TAES256() {
  SecureWipe(FEncrypt.Bytes);
  SecureWipe(FDecrypt.Bytes);
}

void TAES256::EncryptECB(const uint8_t* in, uint8_t* out, size_t blocks) const {
  if (FEngine == TAESEngine::aeAESNI) return aesni::EncryptECB(FEncrypt.Bytes.data(), in, out, blocks);
  for (size_t i = 0; i < blocks; ++i) PortableEncryptBlock(FEncrypt.Bytes.data(), in + 16 * i, out + 16 * i);
}

void TAES256::DecryptECB(const uint8_t* in, uint8_t* out, size_t blocks) const {
  if (FEngine == TAESEngine::aeAESNI) return aesni::DecryptECB(FDecrypt.Bytes.data(), in, out, blocks);
  for (size_t i = 0; i < blocks; ++i) PortableDecryptBlock(FDecrypt.Bytes.data(), in + 16 * i, out + 16 * i);
}

// Leaves the last ciphertext block in iv, so a long message can be passed in pieces: 3 blocks and
// then 5 with the same iv give the same bytes as 8 at once. With no blocks iv stays as it is.
void TAES256::EncryptCBC(TAESBlock& iv, const uint8_t* in, uint8_t* out, size_t blocks) const {
  if (FEngine == TAESEngine::aeAESNI)
    return aesni::EncryptCBC(FEncrypt.Bytes.data(), iv.data(), in, out, blocks);
  for (size_t i = 0; i < blocks; ++i, in += kAESBlockSize, out += kAESBlockSize) {
    XorBlock(iv.data(), iv.data(), in);
    PortableEncryptBlock(FEncrypt.Bytes.data(), iv.data(), out);
    std::memcpy(iv.data(), out, kAESBlockSize);
  }
}

// Encrypts several independent CBC chains and moves each one's In, Out and Blocks past the work
// done, so the caller reads the remainder from the chains. In portable code they run one after
// another to their end; with firstOnly only the first does, and the others stay untouched.
void TAES256::EncryptCBCChains(std::span<TChain> chains, bool firstOnly) const {
  if (FEngine != TAESEngine::aeAESNI) {
    // The minimum keeps first() within range when there are no chains at all.
    for (TChain& chain : firstOnly ? chains.first(std::min<size_t>(chains.size(), 1)) : chains) {
      EncryptCBC(chain.IV, chain.In, chain.Out, chain.Blocks);
      // A finished chain of 4 blocks has In and Out moved on by 64 bytes and Blocks at 0.
      chain.In += kAESBlockSize * chain.Blocks;
      chain.Out += kAESBlockSize * chain.Blocks;
      chain.Blocks = 0;
    }
    return;
  }
  std::vector<aesni::TChain> lanes;
  lanes.reserve(chains.size());
  // Each lane points at its chain's own IV, so only the positions and block counts need copying
  // back afterwards.
  for (TChain& chain : chains) lanes.push_back({chain.In, chain.Out, chain.Blocks, chain.IV.data()});
  aesni::EncryptCBCChains(FEncrypt.Bytes.data(), lanes.data(), lanes.size(), firstOnly);
  for (size_t i = 0; i < chains.size(); ++i) {
    chains[i].In = lanes[i].In;
    chains[i].Out = lanes[i].Out;
    chains[i].Blocks = lanes[i].Blocks;
  }
}

void TAES256::DecryptCBC(TAESBlock& iv, const uint8_t* in, uint8_t* out, size_t blocks) const {
  if (FEngine == TAESEngine::aeAESNI)
    return aesni::DecryptCBC(FDecrypt.Bytes.data(), iv.data(), in, out, blocks);
  TAESBlock cipher;
  for (size_t i = 0; i < blocks; ++i, in += kAESBlockSize, out += kAESBlockSize) {
    // The ciphertext is saved first because it becomes the next block's iv, and decrypting in
    // place overwrites it.
    std::memcpy(cipher.data(), in, kAESBlockSize);
    PortableDecryptBlock(FDecrypt.Bytes.data(), cipher.data(), out);
    XorBlock(out, out, iv.data());
    iv = cipher;
  }
}

}  // namespace pakton
