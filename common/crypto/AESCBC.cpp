/*
 * Encrypts and decrypts with AES-256 in CBC mode, either from stream to stream in chunks or on
 * whole byte arrays. A stream call settles how many bytes to handle, then a pass object reads,
 * crypts in place and writes chunk after chunk, carrying the chaining value along so that chunk
 * size does not affect the result. Encryption pads the tail last, because that block chains on
 * from the others. The byte-array calls bypass the pass and start from a zero chaining value.
 */
#include "crypto/AESCBC.h"

#include <algorithm>
#include <cstring>

#include "crypto/AES256.h"

namespace pakton {
namespace {

constexpr size_t kChunkSize = 64 * 1024;
constexpr size_t kPrefixSize = 8;
const char* const kReadError = "Stream read error";
const char* const kWriteError = "Stream write error";
const char* const kSizeError = "Invalid buffer size for decryption";

// Both loop over partial transfers; only a transfer of nothing ends them early.
size_t ReadFully(TStream& source, uint8_t* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    const size_t n = source.Read(buffer + done, size - done);
    if (n == 0) break;
    done += n;
  }
  return done;
}

void WriteFully(TStream& dest, const uint8_t* data, size_t size) {
  while (size > 0) {
    const size_t n = dest.Write(data, size);
    if (n == 0) throw EAESError(kWriteError);
    data += n;
    size -= n;
  }
}

// A count of 0 rewinds the source. Any other count starts where the source stands and is cut to
// what is left: size 100, position 40 and count 80 give 60. A negative count gives 0.
int64_t SettleCount(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    return source.Size();
  }
  return std::clamp<int64_t>(source.Size() - source.Position(), 0, std::max<int64_t>(count, 0));
}

// Reports about every 1 % of the count: whenever a step's worth of bytes has passed.
class TProgressReporter {
public:
  TProgressReporter(const TAESProgress& progress, void* context)
      : FProgress(progress), FContext(context) {
    Report(0);
  }

  // The minimum of 1 matters beyond reporting: a step of 0 would give the pass an empty buffer,
  // and its loop would never advance.
  void Start(int64_t count) { FStep = std::max<int64_t>(count / 100, 1); }
  int64_t Step() const { return FStep; }

  // Any excess over a step is dropped, not carried over. A count of 104857600 has a step of
  // 1048576, so chunks of 64 KiB report on every 16th.
  void Advance(int64_t bytes, int64_t done) {
    FSinceReport += bytes;
    if (FSinceReport >= FStep) {
      Report(done);
      FSinceReport = 0;
    }
  }

  void Report(int64_t done) const {
    if (FProgress) FProgress(done, FContext);
  }

private:
  const TAESProgress& FProgress;
  void* FContext;
  int64_t FStep = 1;
  int64_t FSinceReport = 0;
};

// The working buffer holds plain text; it is wiped with the key schedule and the chain value.
class TCBCPass {
public:
  TCBCPass(const TAES256& cipher, const TAESIV& iv, TStream& source, TStream& dest,
           TProgressReporter& reporter, int64_t count)
      : FCipher(cipher), FSource(source), FDest(dest), FReporter(reporter), FCount(count) {
    std::copy(iv.begin(), iv.end(), FChain.begin());
    FReporter.Start(count);
    // Chunks no larger than a progress step keep the reports about 1 % apart.
    const int64_t step = (FReporter.Step() + 15) / 16 * 16;
    // The rounded step is at least 16, which the tail needs for its padded block. A count of 5000
    // gives a step of 50 and a buffer of 64 bytes.
    FBuffer.resize(static_cast<size_t>(std::min<int64_t>(step, kChunkSize)));
  }

  ~TCBCPass() {
    SecureWipe(FBuffer);
    SecureWipe(FChain);
  }

  TCBCPass(const TCBCPass&) = delete;
  TCBCPass& operator=(const TCBCPass&) = delete;

  // Runs over the whole blocks of the count; returns the bytes left (0..15).
  template <class TCrypt>
  size_t WholeBlocks(TCrypt crypt) {
    int64_t remaining = FCount;
    while (remaining >= static_cast<int64_t>(kAESBlockSize)) {
      const size_t wanted = static_cast<size_t>(
          std::min<int64_t>(static_cast<int64_t>(FBuffer.size()), remaining) / 16 * 16);
      const size_t got = ReadFully(FSource, FBuffer.data(), wanted);
      // After a short read, the whole blocks that did arrive are still crypted and written before
      // the throw: 40 bytes of a wanted 64 put 32 into the destination.
      const size_t whole = got / 16 * 16;
      crypt(FChain, FBuffer.data(), whole / 16);
      WriteFully(FDest, FBuffer.data(), whole);
      if (got < wanted) throw EAESError(kReadError);
      remaining -= static_cast<int64_t>(wanted);
      FReporter.Advance(static_cast<int64_t>(wanted), FCount - remaining);
    }
    return static_cast<size_t>(remaining);
  }

  // Must follow WholeBlocks and take its result: only then does the source stand at the tail and
  // FChain hold the last cipher block. A rest of 0 adds no padding block.
  void EncryptTail(size_t rest) {
    if (rest == 0) return;
    uint8_t* block = FBuffer.data();
    if (ReadFully(FSource, block, rest) < rest) throw EAESError(kReadError);
    std::fill(block + rest, block + kAESBlockSize, 0);
    FCipher.EncryptCBC(FChain, block, block, 1);
    WriteFully(FDest, block, kAESBlockSize);
  }

  const TAES256& Cipher() const { return FCipher; }

private:
  const TAES256& FCipher;
  TAESBlock FChain;
  TStream& FSource;
  TStream& FDest;
  TProgressReporter& FReporter;
  int64_t FCount;
  TBytes FBuffer;
};

// The bytes 2C 01 and six zeros give 44 + 256 = 300. The caller must ensure eight bytes are there
// and reject a negative result, which a set top bit produces.
int64_t ReadPrefix(std::span<const uint8_t> cipher) {
  uint64_t length = 0;
  for (size_t i = 0; i < kPrefixSize; ++i) length |= uint64_t{cipher[i]} << (8 * i);
  return static_cast<int64_t>(length);
}

}  // namespace

void EncryptStreamCBC(TStream& source, std::span<const uint8_t> key, const TAESIV& iv,
                      const TAESProgress& progress, void* context, TStream& dest, int64_t count) {
  // The temporary cipher lives until this call returns, so the pass may hold a reference to it.
  EncryptStreamCBC(source, TAES256(key), iv, progress, context, dest, count);
}

void EncryptStreamCBC(TStream& source, const TAES256& cipher, const TAESIV& iv, const TAESProgress& progress,
                      void* context, TStream& dest, int64_t count) {
  TProgressReporter reporter(progress, context);
  count = SettleCount(source, count);
  TCBCPass pass(cipher, iv, source, dest, reporter, count);
  const size_t rest = pass.WholeBlocks([&pass](TAESBlock& chain, uint8_t* data, size_t blocks) {
    pass.Cipher().EncryptCBC(chain, data, data, blocks);
  });
  pass.EncryptTail(rest);
  reporter.Report(count);
}

void DecryptStreamCBC(TStream& source, std::span<const uint8_t> key, const TAESIV& iv,
                      const TAESProgress& progress, void* context, TStream& dest, int64_t count) {
  TProgressReporter reporter(progress, context);
  count = SettleCount(source, count);
  // Tested on the settled count, before anything is read or written: a count of 48 with only 40
  // bytes left throws.
  if (count % kAESBlockSize != 0) throw EAESError(kSizeError);
  const TAES256 cipher(key);
  TCBCPass pass(cipher, iv, source, dest, reporter, count);
  pass.WholeBlocks([&pass](TAESBlock& chain, uint8_t* data, size_t blocks) {
    pass.Cipher().DecryptCBC(chain, data, data, blocks);
  });
  reporter.Report(count);
}

TBytes EncryptBytesCBC(std::span<const uint8_t> plain, std::span<const uint8_t> key) {
  return EncryptBytesCBC(plain, TAES256(key));
}

TBytes EncryptBytesCBC(std::span<const uint8_t> plain, const TAES256& cipher) {
  if (plain.empty()) return {};
  // Rounds up: 20 plain bytes take 2 blocks and give 8 + 32 = 40 bytes. Those past the plain text
  // keep their initial zero and serve as padding.
  const size_t blocks = (plain.size() + kAESBlockSize - 1) / kAESBlockSize;
  TBytes out(kPrefixSize + blocks * kAESBlockSize, 0);
  for (size_t i = 0; i < kPrefixSize; ++i) out[i] = static_cast<uint8_t>(uint64_t{plain.size()} >> (8 * i));
  std::copy(plain.begin(), plain.end(), out.begin() + kPrefixSize);
  TAESBlock chain{};
  cipher.EncryptCBC(chain, out.data() + kPrefixSize, out.data() + kPrefixSize, blocks);
  return out;
}

TSecretBytes DecryptBytesCBC(std::span<const uint8_t> cipher, std::span<const uint8_t> key) {
  if (cipher.empty()) return {};
  if (cipher.size() < kPrefixSize || (cipher.size() - kPrefixSize) % kAESBlockSize != 0)
    throw EAESError(kSizeError);
  const size_t available = cipher.size() - kPrefixSize;
  const int64_t length = ReadPrefix(cipher);
  if (length < 0 || static_cast<uint64_t>(length) > available) throw EAESError(kSizeError);
  TSecretBytes plain(cipher.begin() + kPrefixSize, cipher.end());
  TAESBlock chain{};
  TAES256(key).DecryptCBC(chain, plain.data(), plain.data(), available / kAESBlockSize);
  // The bytes past the stored length are wiped while they still belong to the array; after the
  // resize they would be out of reach.
  SecureWipe(plain.data() + length, available - static_cast<size_t>(length));
  plain.resize(static_cast<size_t>(length));
  return plain;
}

}  // namespace pakton
