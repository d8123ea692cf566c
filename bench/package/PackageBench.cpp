// The package engine against its peers, each ratio measured in the same run:
// packing and extracting a ~400 MB corpus against 7z and tar | gzip -1, the key table
// on all cores against one, and the peak memory for a single 2,000,000,000-byte file.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "crypto/KeyDerivation.h"
#include "package/FileRecords.h"
#include "package/KeyTable.h"
#include "package/PackageReader.h"
#include "package/USelfdecryptor.h"
#include "platform/Files.h"
#include "platform/Process.h"

namespace {

namespace fs = std::filesystem;
using namespace pakton;
using bench::Run;
using bench::Seconds;
using bench::Work;

// Measures packing, extraction, key table building and peak memory by calling the package classes
// in this process, while the peers run as external commands. The benchmarks share the Work()
// folder: packing leaves corpus.exe and corpus.7z there, and extraction uses them or makes them
// itself if they are absent. Pack and Extract are the common path to the engine, and the memory
// benchmark runs them in child processes. Reported times come from SetIterationTime, and the
// comparisons are in the counters.
constexpr const char* kPassword = "Bench-Passwort-1";

// Documentation, headers, time zones and a large shared library: about 400 MB in 17,000 files.
const std::vector<std::string>& Corpus() {
  // The static list is built on the first call and reused afterwards, so the copying happens once
  // per process.
  static const std::vector<std::string> files = [] {
    const fs::path corpus = Work() / "corpus";
    fs::create_directories(corpus);
    Run({"cp", "-r", "/usr/share/doc", "/usr/include", "/usr/share/zoneinfo", corpus.string()});
    // Links are left out: the peers and the packer would each treat them differently.
    std::vector<fs::path> links;
    // Links are collected first and removed afterwards, because deleting entries during the walk
    // could disturb the iterator.
    for (const auto& entry : fs::recursive_directory_iterator(corpus))
      if (entry.is_symlink()) links.push_back(entry.path());
    for (const auto& link : links) fs::remove(link);
    // The first library found is copied. Plain cp follows a link, so the copy is a regular file
    // even if the installed name is a link.
    for (const char* library : {"/usr/lib/x86_64-linux-gnu/libLLVM-15.so.1", "/usr/lib/x86_64-linux-gnu/libLLVM-14.so.1"})
      if (fs::exists(library)) {
        Run({"cp", library, corpus.string()});
        break;
      }
    std::vector<std::string> list;
    for (const auto& entry : fs::recursive_directory_iterator(corpus))
      if (entry.is_regular_file() && !entry.is_symlink()) list.push_back(entry.path().string());
    return list;
  }();
  return files;
}

// Any executable will do as the package's program part here, because the package is never started;
// Extract reads it through TPackageReader.
fs::path Stub() {
  const fs::path stub = Work() / "stub.bin";
  if (!fs::exists(stub)) Run({"cp", "/bin/true", stub.string()});
  return stub;
}

void Pack(const std::vector<std::string>& sources, const fs::path& package) {
  const fs::path info = Work() / "info.rtf";
  if (!fs::exists(info)) WriteWholeFile(info, "{\\rtf1 Info}");
  TSelfdecryptor writer;
  writer.Extractor = Stub().string();
  writer.RichTextFile = info.string();
  writer.TargetPath = package.parent_path().string();
  writer.TargetFileName = package.filename().string();
  writer.SourceFiles = sources;
  writer.PasswordList = {kPassword};
  // Files with the same name occur in many folders of the corpus, so their paths are stored along
  // with them.
  writer.SavePathInfo = true;
  writer.SaveRelPath = true;
  writer.ProcessFiles();
}

// The password is tried against the key table first, so a wrong one throws before any record is
// extracted. The stream is declared before the reader that uses it and therefore outlives it.
void Extract(const fs::path& package, const fs::path& target) {
  TFileStream stream(package, TFileMode::fmOpenRead);
  TPackageReader reader(stream);
  const auto key = FindMasterKey(reader.KeyTable(), kPassword);
  if (!key) throw std::runtime_error("the password does not open the package");
  ExtractRecords(reader, *key, target);
}

void BM_PackCorpus(benchmark::State& state) {
  // Fetched before the loop, so building the corpus is not part of any measured time.
  const auto& files = Corpus();
  const fs::path corpus = Work() / "corpus";
  for (auto _ : state) {
    // 7z's "a" command updates an existing archive, so an old one has to go for a full packing
    // run. The tar.gz is simply overwritten by the shell.
    fs::remove(Work() / "corpus.7z");
    const double sevenZip = Seconds([&] {
      Run({"7z", "a", "-bd", "-mx1", "-mhe=on", std::string("-p") + kPassword, "-mmt=2",
           (Work() / "corpus.7z").string(), corpus.string()});
    });
    const double gzip = Seconds([&] {
      // The paths are passed as $0 and $1 instead of being pasted into the script, so spaces or
      // quotes in them do no harm.
      Run({"sh", "-c", "tar cf - -C \"$0\" . | gzip -1 > \"$1\"", corpus.string(), (Work() / "corpus.tgz").string()});
    });
    const double ours = Seconds([&] { Pack(files, Work() / "corpus.exe"); });
    state.SetIterationTime(ours);
    state.counters["files"] = static_cast<double>(files.size());
    // Below 1 means faster than the peer: 8 s against 10 s gives 0.8.
    state.counters["vs_7z"] = ours / sevenZip;
    state.counters["vs_tar_gzip1"] = ours / gzip;
  }
}
BENCHMARK(BM_PackCorpus)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_ExtractCorpus(benchmark::State& state) {
  // Preparation stays outside the timed parts. It is needed when the packing benchmark was
  // filtered out.
  if (!fs::exists(Work() / "corpus.exe")) Pack(Corpus(), Work() / "corpus.exe");
  if (!fs::exists(Work() / "corpus.7z"))
    Run({"7z", "a", "-bd", "-mx1", "-mhe=on", std::string("-p") + kPassword, "-mmt=2",
         (Work() / "corpus.7z").string(), (Work() / "corpus").string()});
  for (auto _ : state) {
    // Both targets are removed so that each side writes a new tree instead of replacing files.
    fs::remove_all(Work() / "x7z");
    fs::remove_all(Work() / "xours");
    const double sevenZip = Seconds([&] {
      Run({"7z", "x", "-bd", "-y", std::string("-p") + kPassword, "-o" + (Work() / "x7z").string(),
           (Work() / "corpus.7z").string()});
    });
    const double ours = Seconds([&] { Extract(Work() / "corpus.exe", Work() / "xours"); });
    state.SetIterationTime(ours);
    state.counters["vs_7z"] = ours / sevenZip;
  }
}
BENCHMARK(BM_ExtractCorpus)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_KeyTable1000(benchmark::State& state) {
  TSecretStrings passwords;
  for (int i = 0; i < 1000; ++i) passwords.emplace_back("Passwort-" + std::to_string(i));
  const TBytes master(kMasterKeySize, 7);
  for (auto _ : state) {
    // The entries are made one after another on this thread as the baseline. If BuildKeyTable
    // spread the work perfectly over 4 cores, the ratio would be 0.25.
    const double single = Seconds([&] {
      for (const auto& password : passwords) benchmark::DoNotOptimize(MakeKeyTableEntry(password, master));
    });
    const double ours = Seconds([&] { benchmark::DoNotOptimize(BuildKeyTable(passwords, master)); });
    state.SetIterationTime(ours);
    state.counters["vs_one_thread"] = ours / single;
  }
}
BENCHMARK(BM_KeyTable1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Runs work in a child process and returns the child's peak resident set in MB.
double PeakMegabytes(const std::function<void()>& work) {
  // A process's peak never falls again, so each measurement gets its own child, which sends its
  // figure back through this pipe.
  int channel[2];
  if (::pipe(channel) != 0) throw std::runtime_error("pipe");
  const pid_t child = ::fork();
  if (child == 0) {
    int status = 0;
    // An exception must not leave this block, or the child would carry on as a second copy of the
    // benchmark program.
    try {
      work();
    } catch (...) {
      status = 1;
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes; -1 tells the parent that the work failed.
    const long kilobytes = status == 0 ? usage.ru_maxrss : -1;
    // The child then leaves through _exit, which skips exit handlers and does not flush output
    // buffers copied from the parent.
    if (::write(channel[1], &kilobytes, sizeof kilobytes) != sizeof kilobytes) status = 1;
    ::_exit(status);
  }
  long kilobytes = -1;
  if (::read(channel[0], &kilobytes, sizeof kilobytes) != sizeof kilobytes) kilobytes = -1;
  ::close(channel[0]);
  ::close(channel[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (kilobytes < 0) throw std::runtime_error("the measured run failed");
  // For example, 51200 kilobytes become 50.0.
  return static_cast<double>(kilobytes) / 1024.0;
}

void BM_PeakMemoryTwoGigabytes(benchmark::State& state) {
  const fs::path big = Work() / "big" / "big.bin";
  fs::create_directories(big.parent_path());
  {
    // Half repetitive, half noisy, so both compression paths do real work.
    TFileStream out(big, TFileMode::fmCreate);
    // The first half of the block stays 'x'; the second half is refilled with new noise before
    // each write.
    std::string block(1 << 20, 'x');
    uint64_t seed = 1;
    for (int64_t written = 0; written < 2000000000;) {
      for (size_t i = block.size() / 2; i < block.size(); ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        block[i] = static_cast<char>(seed >> 56);
      }
      // The last write is cut to fit: 1907 full blocks make 1,999,634,432 bytes, leaving 365,568.
      const auto n = static_cast<size_t>(std::min<int64_t>(block.size(), 2000000000 - written));
      out.WriteBuffer(block.data(), n);
      written += static_cast<int64_t>(n);
    }
  }
  for (auto _ : state) {
    const double packing = PeakMegabytes([&] { Pack({big.string()}, Work() / "big.exe"); });
    // Extraction needs only the package, so the 2 GB source is dropped first. A second iteration
    // would find no source, hence Iterations(1).
    fs::remove(big);
    const double extracting = PeakMegabytes([&] { Extract(Work() / "big.exe", Work() / "xbig"); });
    state.counters["pack_peak_MB"] = packing;
    state.counters["extract_peak_MB"] = extracting;
    // Manual timing expects a value, so this is a fixed one; the results are the two counters.
    state.SetIterationTime(1);
  }
  fs::remove_all(Work() / "xbig");
  fs::remove(Work() / "big.exe");
}
BENCHMARK(BM_PeakMemoryTwoGigabytes)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
