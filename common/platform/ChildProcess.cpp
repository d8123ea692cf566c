/*
 * Turns a freshly forked child into the requested program: process group, descriptors, signals,
 * environment and directory are set in turn, then exec replaces the process. A failed chdir or
 * exec sends errno to the report descriptor.
 */
#include "platform/ChildProcess.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace pakton {

namespace {

[[noreturn]] void ReportAndExit(int reportFd) {
  // Saved first, as write may change errno. _exit then skips the exit handlers and stdio buffers
  // inherited from the parent.
  const int error = errno;
  if (reportFd >= 0) (void)!::write(reportFd, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

TExecArgs::TExecArgs(const std::vector<std::string>& argv) : FStrings(argv) {
  // The pointers go to the member's own copies, so argv may disappear afterwards.
  for (std::string& arg : FStrings) FPointers.push_back(arg.data());
  FPointers.push_back(nullptr);
}

void ExecInChild(const TExecArgs& args, const TChildSetup& setup) {
  setup.NewSession ? (void)::setsid() : (void)::setpgid(0, 0);
  // The duplicate dup2 makes is not close-on-exec, so it survives into the program.
  if (setup.StdIn >= 0) ::dup2(setup.StdIn, STDIN_FILENO);
  if (setup.StdOut >= 0) ::dup2(setup.StdOut, STDOUT_FILENO);
  if (setup.StdErr >= 0) ::dup2(setup.StdErr, STDERR_FILENO);
  // An ignored or blocked SIGPIPE would be inherited through exec; programs expect neither.
  ::signal(SIGPIPE, SIG_DFL);
  sigset_t pipeSignal;
  ::sigemptyset(&pipeSignal);
  ::sigaddset(&pipeSignal, SIGPIPE);
  ::sigprocmask(SIG_UNBLOCK, &pipeSignal, nullptr);
  for (const auto& [name, value] : setup.Environment)
    value.empty() ? ::unsetenv(name.c_str()) : ::setenv(name.c_str(), value.c_str(), 1);
  if (!setup.WorkingDir.empty() && ::chdir(setup.WorkingDir.c_str()) != 0) ReportAndExit(setup.ReportFd);
  ::execvp(args.Get()[0], args.Get());
  ReportAndExit(setup.ReportFd);
}

}  // namespace pakton
