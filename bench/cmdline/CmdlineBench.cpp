// paktoncmd against its peers, each ratio measured in the same run:
// - a series of 100 packages (GEN n=100) from a 5 MB source set against 100 runs of
//   "7z a -p... -mx1" on the same files;
// - one package of a ~400 MB corpus through paktoncmd against the same package made by
//   the writer directly (the program must add next to nothing);
// - packing the corpus (or the folder in PAKTON_BENCH_CORPUS) with paktoncmd against
//   "7z a -mx1 -mhe=on -mmt=2" and against "tar | gzip -1", medians of three alternating
//   rounds, and the package's size against the tar.gz;
// - extracting that corpus: the package run unattended (/p /t, no display) against
//   "7z x" of the 7z archive of the same corpus, medians of three alternating rounds; the
//   package keeps the relative paths (/SP /REL), so both write the same tree of files.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "creation/SourceScan.h"
#include "documents/USDFThemeEx.h"
#include "package/USelfdecryptor.h"
#include "platform/Process.h"
#include "platform/TempFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace pakton;
using bench::Median;
using bench::Run;
using bench::Seconds;
using bench::Work;

constexpr const char* kPassword = "Bench-Passwort-1";
const fs::path kProgramDir = PAKTON_PROGRAM_DIR;
const fs::path kDataDir = PAKTON_SOURCE_DATA_DIR;

// Header files up to `bytes`: text that compresses as office documents do.
fs::path SourceSet(const std::string& name, uintmax_t bytes) {
  const fs::path folder = Work() / name;
  if (fs::exists(folder)) return folder;
  fs::create_directories(folder);
  uintmax_t total = 0;
  int n = 0;
  for (const auto& entry : fs::recursive_directory_iterator("/usr/include")) {
    if (total >= bytes) break;
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    fs::copy_file(entry.path(), folder / (std::to_string(n++) + "_" + entry.path().filename().string()));
    total += entry.file_size();
  }
  return folder;
}

// The package engine's benchmark corpus: documentation, headers, time zones, ~400 MB.
fs::path Corpus() {
  const fs::path corpus = Work() / "corpus";
  if (fs::exists(corpus)) return corpus;
  fs::create_directories(corpus);
  Run({"cp", "-r", "/usr/share/doc", "/usr/include", "/usr/share/zoneinfo", corpus.string()});
  std::vector<fs::path> links;
  for (const auto& entry : fs::recursive_directory_iterator(corpus))
    if (entry.is_symlink()) links.push_back(entry.path());
  for (const auto& link : links) fs::remove(link);
  for (const char* library : {"/usr/lib/x86_64-linux-gnu/libLLVM-15.so.1",
                              "/usr/lib/x86_64-linux-gnu/libLLVM-14.so.1"})
    if (fs::exists(library)) {
      Run({"cp", library, corpus.string()});
      break;
    }
  return corpus;
}

fs::path CorpusOrGiven() {
  const char* given = std::getenv("PAKTON_BENCH_CORPUS");
  return given && *given ? fs::path(given) : Corpus();
}

// A packing run starts with the disk quiet: paktoncmd makes its package durable before it
// ends (the peers do not), so it would otherwise also wait for the writes the run before left
// behind.
double SettledSeconds(const std::function<void()>& work) {
  Run({"sync"});
  return Seconds(work);
}

std::vector<std::string> Paktoncmd(std::vector<std::string> args) {
  args.insert(args.begin(), {(kProgramDir / "paktoncmd").string(), "/SI", "+", "/TH",
                             (kDataDir / "themes/Standard.tsd").string()});
  return args;
}

void BM_SeriesOf100Against7z(benchmark::State& state) {
  const fs::path sources = SourceSet("sources5mb", 5'000'000);
  for (auto _ : state) {
    const fs::path out = MakePrivateFolder("series", Work());
    const double ours = Seconds([&] {
      Run(Paktoncmd({"/GEN", "n=100,c=12,P=Bbn", "/T", (out / "p.exe").string(), "/SR",
                     sources.string()}));
    });
    const double peer = Seconds([&] {
      for (int k = 1; k <= 100; ++k)
        Run({"7z", "a", "-bso0", "-bsp0", std::string("-p") + kPassword, "-mx1",
             (out / "p").concat(std::to_string(k) + ".7z").string(), sources.string()});
    });
    fs::remove_all(out);
    state.SetIterationTime(ours);
    state.counters["peer_s"] = peer;
    state.counters["ratio"] = ours / peer;  // goal: at most 0.3
  }
}
BENCHMARK(BM_SeriesOf100Against7z)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_CorpusAgainstWriter(benchmark::State& state) {
  const fs::path corpus = Corpus();
  TSDFThemeEx theme;
  theme.ReadFromFile(kDataDir / "themes/Standard.tsd");
  for (auto _ : state) {
    const fs::path out = MakePrivateFolder("single", Work());
    const double ours = Seconds([&] {
      Run(Paktoncmd({"/P", kPassword, "/T", (out / "cmd.exe").string(), "/SR", corpus.string()}));
    });
    const double peer = Seconds([&] {
      TSelfdecryptor writer;
      writer.Extractor = (kProgramDir / "SDF.dll").string();
      writer.TargetPath = out.string();
      writer.TargetFileName = "lib.exe";
      ScanFolder(corpus, true, writer.SourceFiles);
      writer.RichTextFile = (kDataDir / "dummy.rtf").string();
      writer.PasswordList = {kPassword};
      writer.LogoFile = theme.LogoFile();
      writer.URL = theme.Url();
      writer.URLText = theme.UrlText();
      writer.SDFLayout = theme.Layout();
      writer.ProcessFiles();
    });
    fs::remove_all(out);
    state.SetIterationTime(ours);
    state.counters["peer_s"] = peer;
    state.counters["ratio"] = ours / peer;  // goal: at most 1.05
  }
}
BENCHMARK(BM_CorpusAgainstWriter)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_CorpusAgainst7zAndTarGzip(benchmark::State& state) {
  const fs::path corpus = CorpusOrGiven();
  for (auto _ : state) {
    const fs::path out = MakePrivateFolder("peers", Work());
    const fs::path package = out / "p.exe", archive = out / "p.7z", tarball = out / "p.tar.gz";
    const std::string tarGzip = "tar -cf - -C '" + corpus.parent_path().string() + "' '" +
                                corpus.filename().string() + "' | gzip -1 > '" + tarball.string() + "'";
    std::vector<double> ours, sevenZip, gzip;
    for (int round = 0; round < 3; ++round) {
      for (const fs::path& made : {package, archive, tarball}) fs::remove(made);
      ours.push_back(SettledSeconds([&] {
        Run(Paktoncmd({"/P", kPassword, "/T", package.string(), "/SR", corpus.string()}));
      }));
      sevenZip.push_back(SettledSeconds([&] {
        Run({"7z", "a", "-bso0", "-bsp0", std::string("-p") + kPassword, "-mx1", "-mhe=on", "-mmt=2",
             archive.string(), corpus.string()});
      }));
      gzip.push_back(SettledSeconds([&] { Run({"bash", "-c", "set -o pipefail; " + tarGzip}); }));
    }
    const double oursMedian = Median(ours);
    state.SetIterationTime(oursMedian);
    state.counters["7z_s"] = Median(sevenZip);
    state.counters["targz_s"] = Median(gzip);
    state.counters["ratio_7z"] = oursMedian / Median(sevenZip);
    state.counters["ratio_targz"] = oursMedian / Median(gzip);
    state.counters["package_MB"] = static_cast<double>(fs::file_size(package)) / 1e6;
    state.counters["7z_MB"] = static_cast<double>(fs::file_size(archive)) / 1e6;
    state.counters["targz_MB"] = static_cast<double>(fs::file_size(tarball)) / 1e6;
    state.counters["size_vs_targz"] = static_cast<double>(fs::file_size(package)) /
                                      static_cast<double>(fs::file_size(tarball));
    fs::remove_all(out);
  }
}
BENCHMARK(BM_CorpusAgainst7zAndTarGzip)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_ExtractAgainst7z(benchmark::State& state) {
  const fs::path corpus = CorpusOrGiven();
  for (auto _ : state) {
    const fs::path out = MakePrivateFolder("extract", Work());
    const fs::path package = out / "p.exe", archive = out / "p.7z";
    Run(Paktoncmd({"/P", kPassword, "/T", package.string(), "/SP", "+", "/REL", "+", "/SR", corpus.string()}));
    Run({"7z", "a", "-bso0", "-bsp0", std::string("-p") + kPassword, "-mx1", "-mhe=on", "-mmt=2", archive.string(),
         corpus.string()});
    const fs::path oursTarget = out / "ours", peerTarget = out / "peer";
    std::vector<double> ours, sevenZip;
    for (int round = 0; round < 3; ++round) {
      fs::remove_all(oursTarget);
      fs::remove_all(peerTarget);
      ours.push_back(Seconds([&] {
        Run({"env", "DISPLAY=", "WAYLAND_DISPLAY=", package.string(), "/p", kPassword, "/t", oursTarget.string()});
      }));
      sevenZip.push_back(Seconds([&] {
        Run({"7z", "x", "-bso0", "-bsp0", std::string("-p") + kPassword, "-mmt=2", "-o" + peerTarget.string(),
             archive.string()});
      }));
    }
    const double oursMedian = Median(ours);
    state.SetIterationTime(oursMedian);
    state.counters["7z_s"] = Median(sevenZip);
    state.counters["ratio_7z"] = oursMedian / Median(sevenZip);
    fs::remove_all(out);
  }
}
BENCHMARK(BM_ExtractAgainst7z)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
