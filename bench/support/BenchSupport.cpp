/*
 * Measures work on the monotonic clock, reduces timings to a median, and launches peer programs
 * whose non-zero exit becomes an exception.
 */
#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "platform/Process.h"
#include "platform/TempFiles.h"

namespace pakton::bench {

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes its argument by copy because nth_element reorders it; the timings 3, 1, 4, 2 give index 2
// and so 3.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

void Run(const std::vector<std::string>& argv) {
  const TProcessResult result = RunProcess(argv);
  if (result.ExitCode != 0) throw std::runtime_error(argv[0] + " failed: " + result.Err);
}

const std::filesystem::path& Work() {
  struct TWorkFolder {
    std::filesystem::path Path = MakePrivateFolder("paktonbench");
    ~TWorkFolder() {
      // Removal errors are dropped, since an exception thrown during static destruction would end
      // the program.
      std::error_code ignored;
      std::filesystem::remove_all(Path, ignored);
    }
  };
  static const TWorkFolder folder;
  return folder.Path;
}

}  // namespace pakton::bench
