#pragma once
// What a forked child does between fork and exec, shared by every way we start programs.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace pakton {

struct TChildSetup {
  int StdIn = -1, StdOut = -1, StdErr = -1;  // descriptors to put in place; -1 keeps the parent's
  bool NewSession = false;                   // detach from the terminal; else a new process group
  std::vector<std::pair<std::string, std::string>> Environment;  // an empty value removes it
  std::filesystem::path WorkingDir;                              // empty: the parent's
  int ReportFd = -1;  // receives errno when the start fails; close-on-exec, so silence means success
};

// The argument vector in exec's form, made before fork: the child must not allocate.
class TExecArgs {
public:
  explicit TExecArgs(const std::vector<std::string>& argv);
  TExecArgs(const TExecArgs&) = delete;  // the pointers point into the strings
  TExecArgs& operator=(const TExecArgs&) = delete;
  char* const* Get() const { return FPointers.data(); }

private:
  std::vector<std::string> FStrings;
  std::vector<char*> FPointers;
};

// Never returns: the program runs, or the child exits with 127 after reporting errno.
[[noreturn]] void ExecInChild(const TExecArgs& args, const TChildSetup& setup);

}  // namespace pakton
