// Key derivation and AES-256-CBC against OpenSSL's libcrypto in the same run. Prints the
// ratios of the medians at the end.

// The low-level digest calls are OpenSSL's fastest path; they are deprecated, not gone.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "crypto/AES256.h"
#include "crypto/AESCBC.h"
#include "crypto/KeyDerivation.h"

namespace pakton {
namespace {

// Times key derivation and CBC in the project's code and in libcrypto on shared fixed inputs, then
// prints one ratio per pair. Repetitions make the library report a median; TMedianReporter stores
// it by function name while the table prints, and after the runs PrintRatio joins each _Pakton
// name with its _OpenSSL partner. The CBC size is a whole number of 16-byte blocks, so no padding
// is needed.
constexpr size_t kAESBytes = 64 << 20;
const TBytes kKey(32, 0x5A);
const TBytes kPassword = ToBytes("Ab3dEf5gHi7k");
const TBytes kSalt = ToBytes("salt1234 and the rest");

void BM_DeriveKey_Pakton(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(DeriveKeySHA512(kPassword, kSalt, 100, kKeyTableIterations));
}

// The same derivation with OpenSSL's SHA-512, through its context calls (the one-shot SHA512()
// fetches the algorithm on every call in OpenSSL 3 and would flatter us).
void BM_DeriveKey_OpenSSL(benchmark::State& state) {
  for (auto _ : state) {
    // The 12 password bytes and the first 8 salt bytes form a 20-byte input; the rest of the salt
    // takes no part.
    TBytes input = kPassword;
    input.insert(input.end(), kSalt.begin(), kSalt.begin() + 8);
    uint8_t d[SHA512_DIGEST_LENGTH];
    SHA512_CTX ctx;
    SHA512_Init(&ctx);
    SHA512_Update(&ctx, input.data(), input.size());
    SHA512_Final(d, &ctx);
    // Counting starts at 1 because the digest above is the first round. Each further round hashes
    // the 64 bytes of the one before.
    for (uint32_t i = 1; i < kKeyTableIterations; ++i) {
      SHA512_Init(&ctx);
      SHA512_Update(&ctx, d, sizeof d);
      SHA512_Final(d, &ctx);
    }
    // A digest has 64 bytes and 100 are wanted, so output bytes 64 to 99 repeat digest bytes 0 to
    // 35.
    TBytes out(100);
    std::copy_n(d, 64, out.begin());
    std::copy_n(d, 36, out.begin() + 64);
    benchmark::DoNotOptimize(out);
  }
}

template <bool Encrypt>
void PaktonCBC(benchmark::State& state, bool portable) {
  // The setting outlives this call, so it is put back to false after the loop; otherwise it would
  // carry over into later benchmarks.
  ForcePortableAES(portable);
  TMemoryStream source(std::string(kAESBytes, 'p')), dest(std::string(kAESBytes, '\0'));
  for (auto _ : state) {
    // Without rewinding, the second iteration would begin where the first one stopped.
    source.SetPosition(0);
    dest.SetPosition(0);
    if (Encrypt) EncryptStreamCBC(source, kKey, kZeroIV, nullptr, nullptr, dest, 0);
    else DecryptStreamCBC(source, kKey, kZeroIV, nullptr, nullptr, dest, 0);
  }
  ForcePortableAES(false);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kAESBytes));
}

template <bool Encrypt>
void OpenSSLCBC(benchmark::State& state) {
  const std::string source(kAESBytes, 'p');
  std::string dest(kAESBytes, '\0');
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  const uint8_t iv[16] = {};
  for (auto _ : state) {
    // Initialising inside the loop restores the IV, so each iteration chains from the same start.
    EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, kKey.data(), iv, Encrypt ? 1 : 0);
    // With padding on, decryption would hold back the last block and encryption would need a final
    // call. Whole blocks need neither.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int written = 0;
    EVP_CipherUpdate(ctx, reinterpret_cast<uint8_t*>(dest.data()), &written,
                     reinterpret_cast<const uint8_t*>(source.data()), static_cast<int>(source.size()));
    benchmark::DoNotOptimize(dest.data());
  }
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kAESBytes));
}

void BM_Encrypt64MiB_Pakton(benchmark::State& state) { PaktonCBC<true>(state, false); }
void BM_Encrypt64MiB_OpenSSL(benchmark::State& state) { OpenSSLCBC<true>(state); }
void BM_Decrypt64MiB_Pakton(benchmark::State& state) { PaktonCBC<false>(state, false); }
void BM_Decrypt64MiB_OpenSSL(benchmark::State& state) { OpenSSLCBC<false>(state); }
// The portable names end in _PaktonPortable, which PrintRatio does not look up, so these two
// appear in the table only.
void BM_Encrypt64MiB_PaktonPortable(benchmark::State& state) { PaktonCBC<true>(state, true); }
void BM_Decrypt64MiB_PaktonPortable(benchmark::State& state) { PaktonCBC<false>(state, true); }

constexpr int kRepetitions = 7;
BENCHMARK(BM_DeriveKey_Pakton)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_DeriveKey_OpenSSL)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_Encrypt64MiB_Pakton)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_Encrypt64MiB_OpenSSL)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_Decrypt64MiB_Pakton)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_Decrypt64MiB_OpenSSL)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_Encrypt64MiB_PaktonPortable)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Decrypt64MiB_PaktonPortable)->Unit(benchmark::kMillisecond)->Repetitions(3);

// Keeps the median CPU time of every benchmark for the ratios: the machine may be shared, and
// time spent waiting for a processor belongs to neither side.
class TMedianReporter : public benchmark::ConsoleReporter {
public:
  // Single repetitions and the other aggregates are passed over. Both sides of a pair report in
  // milliseconds, so the unit cancels out in the ratio.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        Medians[run.run_name.function_name] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> Medians;
};

void PrintRatio(const TMedianReporter& reporter, const char* what, const std::string& name, const char* goal) {
  const auto mine = reporter.Medians.find("BM_" + name + "_Pakton");
  const auto peer = reporter.Medians.find("BM_" + name + "_OpenSSL");
  // A benchmark excluded by a command-line filter has no median, and its ratio line is then left
  // out.
  if (mine == reporter.Medians.end() || peer == reporter.Medians.end()) return;
  // Times of 12 ms and 10 ms print 1.20. A time ratio of 1.25 means 1 / 1.25 = 0.8 of the peer's
  // throughput.
  std::printf("%-36s %.2f x OpenSSL (%s)\n", what, mine->second / peer->second, goal);
}

}  // namespace
}  // namespace pakton

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  pakton::TMedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nMedians, AES engine %s:\n",
              pakton::AESNIAvailable() ? "AES-NI" : "portable (no AES-NI on this processor)");
  pakton::PrintRatio(reporter, "key derivation time", "DeriveKey", "goal <= 1.10");
  pakton::PrintRatio(reporter, "CBC encryption time", "Encrypt64MiB", "goal <= 1.25, i.e. >= 0.8 x throughput");
  pakton::PrintRatio(reporter, "CBC decryption time", "Decrypt64MiB", "goal <= 2.00, i.e. >= 0.5 x throughput");
  benchmark::Shutdown();
  return 0;
}
