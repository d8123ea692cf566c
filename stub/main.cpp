// paktonstub: the front of every package, the viewer of ".qlvp" files and the theme preview.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "StubCommandLine.h"


namespace {

std::filesystem::path OwnFile() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::filesystem::path file =
      pakton::IsViewerFileArgument(args) ? std::filesystem::absolute(args[0]) : OwnFile();
  if (file.empty()) return 1;
  // Reading the package comes with the package engine; until then nothing is one.
  return 1;
}
