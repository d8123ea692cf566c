/*
 * Runs a child program with its three standard streams on pipes, and looks programs up on PATH.
 * RunProcess forks, then reads the report pipe: bytes there are the error of a failed start, end
 * of file means the child got going. Pump then serves all the streams from one poll loop, so a
 * child that fills one pipe while another waits cannot deadlock with the caller. The child is
 * reaped before a failed start is thrown or a result returned.
 */
#include "platform/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/ChildProcess.h"
#include "platform/FileDescriptor.h"

namespace pakton {

namespace {

struct TPipe {
  TFileDescriptor Read, Write;
  TPipe() {
    int fds[2];
    // Close-on-exec matters for the write ends: one leaked into another program would hold back
    // the end of file that the readers here wait for.
    if (::pipe2(fds, O_CLOEXEC) != 0)
      throw EProcessError(std::string("Cannot create a pipe: ") + std::strerror(errno));
    Read.Reset(fds[0]);
    Write.Reset(fds[1]);
  }
};

// A write to a pipe whose reader is gone raises SIGPIPE, which ends the program by default.
// The signal is blocked in this thread only for the write and, when the write raised it, taken
// back before the old mask returns; the program-wide disposition stays untouched, so other
// threads and children see no change.
ssize_t WriteWithoutSigPipe(int fd, const void* data, size_t size) {
  sigset_t pipeSignal, previousMask, pending;
  ::sigemptyset(&pipeSignal);
  ::sigaddset(&pipeSignal, SIGPIPE);
  ::sigemptyset(&pending);
  ::sigpending(&pending);
  // A SIGPIPE pending from before the write is not ours, so it must still be pending afterwards.
  const bool alreadyPending = ::sigismember(&pending, SIGPIPE) == 1;
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask);
  ssize_t n;
  do {
    n = ::write(fd, data, size);
  } while (n < 0 && errno == EINTR);
  const int writeError = errno;
  if (n < 0 && writeError == EPIPE && !alreadyPending) {
    // A zero timeout makes this a poll: it takes the signal if it is there and never sleeps.
    const timespec noWait{};
    while (::sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
  errno = writeError;
  return n;
}

// Shuttles standard input and output until both output pipes close or time runs out.
bool Pump(const std::string& input, TFileDescriptor& in, TFileDescriptor& out,
          TFileDescriptor& err, TProcessResult& result, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  size_t written = 0;
  if (input.empty()) in.Close();
  char buffer[65536];
  while (out.IsOpen() || err.IsOpen()) {
    pollfd fds[3];
    nfds_t count = 0;
    for (TFileDescriptor* fd : {&out, &err})
      if (fd->IsOpen()) fds[count++] = {fd->Get(), POLLIN, 0};
    if (in.IsOpen()) fds[count++] = {in.Get(), POLLOUT, 0};
    int wait = -1;
    // The time left is worked out anew each round: with a timeout of 500 ms and 120 ms gone, poll
    // waits at most 380. Without a timeout, wait stays -1 and poll blocks until something happens.
    if (timeout.count() > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      wait = static_cast<int>(left.count());
    }
    if (::poll(fds, count, wait) < 0) {
      if (errno == EINTR) continue;
      throw EProcessError(std::string("poll failed: ") + std::strerror(errno));
    }
    for (nfds_t i = 0; i < count; ++i) {
      // A hang-up or error is reported even though it was not asked for; the read or write below
      // then meets it and closes that end.
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in.Get()) {
        // The pipe may take only part: if 65536 of 100000 bytes go in, the next round starts at
        // offset 65536 with 34464 left.
        const ssize_t n = WriteWithoutSigPipe(in.Get(), input.data() + written, input.size() - written);
        if (n < 0 && errno == EAGAIN) continue;
        // A child that stopped reading (EPIPE) simply gets no more input.
        if (n < 0 || (written += static_cast<size_t>(n)) == input.size()) in.Close();
        continue;
      }
      TFileDescriptor& source = fds[i].fd == out.Get() ? out : err;
      std::string& sink = &source == &out ? result.Out : result.Err;
      const ssize_t n = ::read(source.Get(), buffer, sizeof buffer);
      if (n > 0)
        sink.append(buffer, static_cast<size_t>(n));
      else if (n == 0 || errno != EINTR)
        source.Close();
    }
  }
  return true;
}

}  // namespace

TProcessResult RunProcess(const std::vector<std::string>& argv, const TProcessOptions& options) {
  if (argv.empty()) throw EProcessError("No program to run");
  TPipe in, out, err, report;
  // Only this end becomes non-blocking, so a large write cannot stall Pump while the child waits
  // for its output to be read. The child's end has flags of its own and still blocks.
  if (::fcntl(in.Write.Get(), F_SETFL, O_NONBLOCK) != 0)
    throw EProcessError(std::string("Cannot set up a pipe: ") + std::strerror(errno));

  // Prepared before the fork: in the child of a threaded program, allocating memory could wait
  // forever on a lock that another thread held.
  const TExecArgs args(argv);
  const TChildSetup setup{.StdIn = in.Read.Get(), .StdOut = out.Write.Get(), .StdErr = err.Write.Get(),
                          .Environment = options.Environment, .WorkingDir = options.WorkingDir,
                          .ReportFd = report.Write.Get()};
  const pid_t pid = ::fork();
  if (pid < 0) throw EProcessError(std::string("fork failed: ") + std::strerror(errno));
  if (pid == 0) ExecInChild(args, setup);

  // The parent's copies of the child's ends must go, or the reads below would never see end of
  // file.
  in.Read.Close();
  out.Write.Close();
  err.Write.Close();
  report.Write.Close();
  int childError = 0;
  const bool startFailed = ::read(report.Read.Get(), &childError, sizeof childError) > 0;

  TProcessResult result;
  if (!startFailed && !Pump(options.Input, in.Write, out.Read, err.Read, result, options.Timeout)) {
    // A negative pid addresses a process group, so the child must lead one numbered like itself.
    // Output gathered so far stays in the result.
    result.TimedOut = true;
    ::kill(-pid, SIGKILL);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (startFailed)
    throw EProcessError("Cannot start " + argv[0] + ": " + std::strerror(childError));
  if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.Signal = WTERMSIG(status);
  return result;
}

std::optional<std::filesystem::path> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  for (std::string_view dirs = path; !dirs.empty();) {
    const size_t colon = dirs.find(':');
    const std::string dir(dirs.substr(0, colon));
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    const auto candidate = std::filesystem::path(dir.empty() ? "." : dir) / name;
    // Directories pass the X_OK test too, as it means searchable for them, hence the second check.
    if (::access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate))
      return candidate;
  }
  return std::nullopt;
}

}  // namespace pakton
