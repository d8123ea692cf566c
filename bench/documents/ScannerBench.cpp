// Walks a tree of 100,000 files with the scanner, every file reported through an event on
// this thread, and compares the time with `find DIR -type f` on the same tree (goal: at most
// 1.5 times). `find -type f` decides by the directory entry's type alone; the scanner must
// also read each file's size, date and mode, so the run also measures find printing those
// (-printf), the peer that does the same work per file.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "documents/FScanner.h"

extern char** environ;

namespace pakton {
namespace {

namespace fs = std::filesystem;

constexpr int kTopFolders = 100;
constexpr int kSubFolders = 10;
constexpr int kFilesPerFolder = 100;
constexpr int64_t kFiles = int64_t{kTopFolders} * kSubFolders * kFilesPerFolder;

// prefix + number; written out because g++ 12 warns falsely on "literal" + std::to_string.
std::string Numbered(std::string prefix, int number) {
  prefix += std::to_string(number);
  return prefix;
}

// 100 folders of 10 folders of 100 small files.
class TTree {
public:
  TTree() {
    const fs::path base = fs::temp_directory_path() / "pakton-bench-scanner-XXXXXX";
    std::string pattern = base.string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    FRoot = pattern;
    for (int top = 0; top < kTopFolders; ++top) {
      for (int sub = 0; sub < kSubFolders; ++sub) {
        const fs::path folder = FRoot / Numbered("t", top) / Numbered("s", sub);
        fs::create_directories(folder);
        for (int file = 0; file < kFilesPerFolder; ++file) {
          const std::string name = (folder / Numbered("file", file)).string();
          const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
          if (fd < 0 || write(fd, "x", 1) != 1) throw std::runtime_error("cannot write " + name);
          close(fd);
        }
      }
    }
  }
  ~TTree() { fs::remove_all(FRoot); }
  TTree(const TTree&) = delete;
  TTree& operator=(const TTree&) = delete;

  const fs::path& Root() const { return FRoot; }

private:
  fs::path FRoot;
};

const TTree& Tree() {
  static const TTree tree;
  return tree;
}

double gFindSeconds = 0;
double gFindStatSeconds = 0;
double gScannerSeconds = 0;

// find's output goes to /dev/null, so its time is its walk and its printing only.
void RunFind(std::vector<std::string> arguments) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  arguments.insert(arguments.begin(), {"find", Tree().Root().string()});
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid;
  const int error = posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (error != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    throw std::runtime_error("find failed");
  }
}

void RunFindTypeF() { RunFind({"-type", "f"}); }
void RunFindWithStat() { RunFind({"-type", "f", "-printf", "%s %T@ %m\\n"}); }

int64_t RunScanner() {
  TScanEventQueue queue;
  TBaseScanner scanner(queue);
  scanner.ScanStrategy = TScanStrategy::ssSpecifiedDir;
  scanner.Priority = TThreadPriority::tpNormal;
  scanner.Directory = Tree().Root().string();
  int64_t files = 0;
  scanner.OnFileFound = [&](TBaseScanner&, const std::string&, const std::string&, int, int64_t,
                            TDateTime) { ++files; };
  scanner.Scan();
  while (scanner.InProcess()) queue.WaitAndRun();
  return files;
}

template <class TRun>
double Seconds(TRun run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FindTypeF(benchmark::State& state) {
  for (auto _ : state) gFindSeconds = Seconds(RunFindTypeF);
}

void BM_FindPrintingSizeDateMode(benchmark::State& state) {
  for (auto _ : state) gFindStatSeconds = Seconds(RunFindWithStat);
}

void BM_ScannerWalk(benchmark::State& state) {
  int64_t files = 0;
  for (auto _ : state) gScannerSeconds = Seconds([&] { files = RunScanner(); });
  if (files != kFiles) state.SkipWithError("the scanner missed files");
  state.counters["files"] = static_cast<double>(files);
}

BENCHMARK(BM_FindTypeF)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindPrintingSizeDateMode)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScannerWalk)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace pakton

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Both walks find the tree in the page cache.
  pakton::RunFindWithStat();
  pakton::RunScanner();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("scanner / find -type f on %lld files: %.2f (goal <= 1.50)\n",
              static_cast<long long>(pakton::kFiles), pakton::gScannerSeconds / pakton::gFindSeconds);
  std::printf("scanner / find -type f -printf size, date, mode: %.2f\n",
              pakton::gScannerSeconds / pakton::gFindStatSeconds);
  return 0;
}
