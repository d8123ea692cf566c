#pragma once
// A temporary folder that is also the current working folder while a test runs, so that
// tests can use short relative paths, as typed on a command line.

#include <unistd.h>

#include <filesystem>

#include "TestSupport.h"

namespace pakton::test {

class TWorkingDir {
public:
  TWorkingDir() : FPrevious(std::filesystem::current_path()) {
    std::filesystem::current_path(FDir.Path());
  }
  ~TWorkingDir() { std::filesystem::current_path(FPrevious); }
  TWorkingDir(const TWorkingDir&) = delete;
  TWorkingDir& operator=(const TWorkingDir&) = delete;

  const TTempDir& Dir() const { return FDir; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return FDir / name; }

private:
  TTempDir FDir;
  std::filesystem::path FPrevious;
};

}  // namespace pakton::test
