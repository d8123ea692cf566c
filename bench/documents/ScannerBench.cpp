// Walks a tree of 100,000 files with the scanner, every file reported through an event on
// this thread, and compares the time with `find DIR -type f` on the same tree.
// Goal: scanner / find <= 1.5.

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
double gScannerSeconds = 0;

// find's output goes to /dev/null, so its time is its walk and its printing only.
void RunFind() {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string root = Tree().Root().string();
  char* argv[] = {const_cast<char*>("find"), const_cast<char*>(root.c_str()),
                  const_cast<char*>("-type"), const_cast<char*>("f"), nullptr};
  pid_t pid;
  const int error = posix_spawnp(&pid, "find", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (error != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    throw std::runtime_error("find failed");
  }
}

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
  for (auto _ : state) gFindSeconds = Seconds(RunFind);
}

void BM_ScannerWalk(benchmark::State& state) {
  int64_t files = 0;
  for (auto _ : state) gScannerSeconds = Seconds([&] { files = RunScanner(); });
  if (files != kFiles) state.SkipWithError("the scanner missed files");
  state.counters["files"] = static_cast<double>(files);
}

BENCHMARK(BM_FindTypeF)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScannerWalk)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace pakton

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Both walks find the tree in the page cache.
  pakton::RunFind();
  pakton::RunScanner();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("scanner / find on %lld files: %.2f (goal <= 1.50)\n",
              static_cast<long long>(pakton::kFiles), pakton::gScannerSeconds / pakton::gFindSeconds);
  return 0;
}
