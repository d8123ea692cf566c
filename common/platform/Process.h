#pragma once
// Runs a program from an argument vector (never through a shell) and collects its output.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Errors.h"

namespace pakton {

class EProcessError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

struct TProcessOptions {
  std::string Input;  // written to standard input, which is then closed
  // Variables set for the child; an empty value removes the variable.
  std::vector<std::pair<std::string, std::string>> Environment;
  std::filesystem::path WorkingDir;         // empty: the caller's
  std::chrono::milliseconds Timeout{0};     // zero: wait as long as it takes
};

struct TProcessResult {
  int ExitCode = -1;    // -1 when the program did not exit normally
  int Signal = 0;       // the signal that ended it, if any
  bool TimedOut = false;
  std::string Out;
  std::string Err;
};

// Searches PATH for Argv[0] when it has no slash. Throws EProcessError when the
// program cannot be started at all. On time-out the whole process group is killed.
TProcessResult RunProcess(const std::vector<std::string>& argv, const TProcessOptions& options = {});

// Full path of a program found on PATH.
std::optional<std::filesystem::path> FindProgram(const std::string& name);

}  // namespace pakton
