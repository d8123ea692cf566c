#pragma once
// The AES-NI engine; only called when the processor reports the instructions.

#include <cstddef>
#include <cstdint>

namespace pakton::aesni {

bool Supported();
// rk: 15 round keys of 16 bytes, 16-byte aligned; decryption takes the inverse schedule.
void EncryptECB(const uint8_t* rk, const uint8_t* in, uint8_t* out, size_t blocks);
void DecryptECB(const uint8_t* rk, const uint8_t* in, uint8_t* out, size_t blocks);
void EncryptCBC(const uint8_t* rk, uint8_t* iv, const uint8_t* in, uint8_t* out, size_t blocks);
void DecryptCBC(const uint8_t* rk, uint8_t* iv, const uint8_t* in, uint8_t* out, size_t blocks);

// One of several independent CBC chains encrypted side by side.
struct TChain {
  const uint8_t* In;
  uint8_t* Out;
  size_t Blocks;
  uint8_t* IV;
};
// Each chain as EncryptCBC would encrypt it; In, Out, Blocks and IV say afterwards how far it
// got: all the way, or with firstOnly as far as the others when the first is through.
void EncryptCBCChains(const uint8_t* rk, TChain* chains, size_t count, bool firstOnly);

}  // namespace pakton::aesni
