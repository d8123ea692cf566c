/*
 * Runs real child programs, mostly short sh scripts, and checks the exit code, captured streams
 * and timeout flag that come back. The SIGPIPE tests put a known disposition and mask in place
 * through a scoped guard, run a child, then check the parent's state and, in one of them, what the
 * child reports of its own. The guard has to live until the last check, since its destructor puts
 * the old state back.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <sstream>

#include "TestSupport.h"
#include "platform/Process.h"

namespace pakton {
namespace {

TEST(Process, CapturesOutputStatusAndInput) {
  const auto result = RunProcess({"sh", "-c", "cat; echo oops >&2; exit 3"}, {.Input = "hello"});
  EXPECT_EQ(result.ExitCode, 3);
  EXPECT_EQ(result.Out, "hello");
  EXPECT_EQ(result.Err, "oops\n");
  EXPECT_FALSE(result.TimedOut);
}

TEST(Process, LargeInputAndOutputDoNotDeadlock) {
  // 4 MiB is more than a pipe holds, and cat stops reading while its own output pipe is full.
  // Writing all input before reading any output would block both sides for good.
  const std::string input = test::PseudoRandomBytes(4 << 20, 1);
  const auto result = RunProcess({"cat"}, {.Input = input});
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Out, input);
}

TEST(Process, EnvironmentAndWorkingDir) {
  test::TTempDir dir;
  // Set here so that the child would inherit it; the empty value in Environment must remove it.
  // ${PAKTON_GONE-unset}, without a colon, gives "unset" only for a missing variable, not for an
  // empty one.
  const test::TScopedEnv gone("PAKTON_GONE", "x");
  const auto result = RunProcess({"sh", "-c", "echo \"$PAKTON_SET:${PAKTON_GONE-unset}:$(pwd)\""},
                                 {.Environment = {{"PAKTON_SET", "yes"}, {"PAKTON_GONE", ""}},
                                  .WorkingDir = dir.Path()});
  EXPECT_EQ(result.Out, "yes:unset:" + dir.Path().string() + "\n");
}

TEST(Process, TimeoutKillsTheProgram) {
  // The background sleep inherits the output pipes. If only sh were killed, a reader waiting for
  // end of file would wait the full 30 seconds.
  const auto result =
      RunProcess({"sh", "-c", "sleep 30 & wait"}, {.Timeout = std::chrono::milliseconds(200)});
  EXPECT_TRUE(result.TimedOut);
  EXPECT_EQ(result.ExitCode, -1);
}

// Sets SIGPIPE's disposition program-wide and its mask in this thread, and puts both back.
class TScopedSigPipe {
public:
  TScopedSigPipe(void (*handler)(int), bool blocked) {
    struct sigaction wanted{};
    wanted.sa_handler = handler;
    ::sigaction(SIGPIPE, &wanted, &FDisposition);
    sigset_t pipe;
    ::sigemptyset(&pipe);
    ::sigaddset(&pipe, SIGPIPE);
    ::pthread_sigmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &pipe, &FMask);
  }
  // The mask goes back before the disposition, so a SIGPIPE left pending while blocked and ignored
  // is dropped instead of meeting a restored default that ends the process.
  ~TScopedSigPipe() {
    ::pthread_sigmask(SIG_SETMASK, &FMask, nullptr);
    ::sigaction(SIGPIPE, &FDisposition, nullptr);
  }
  TScopedSigPipe(const TScopedSigPipe&) = delete;
  TScopedSigPipe& operator=(const TScopedSigPipe&) = delete;

private:
  struct sigaction FDisposition{};
  sigset_t FMask{};
};

void (*SigPipeHandler())(int) {
  struct sigaction now{};
  ::sigaction(SIGPIPE, nullptr, &now);
  return now.sa_handler;
}

bool SigPipePending() {
  sigset_t pending;
  ::sigemptyset(&pending);
  ::sigpending(&pending);
  return ::sigismember(&pending, SIGPIPE) == 1;
}

// Whether a signal mask line of /proc/<pid>/status ("SigIgn:\t0000000000001000") holds SIGPIPE.
bool MaskHoldsSigPipe(const std::string& status, const std::string& field) {
  std::istringstream lines(status);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with(field + ":")) continue;
    // stoull skips the tab after the colon. Signal n is bit n - 1, so SIGPIPE, 13 on Linux, is bit
    // 12: 0x1000 >> 12 = 1.
    const unsigned long long mask = std::stoull(line.substr(field.size() + 1), nullptr, 16);
    return (mask >> (SIGPIPE - 1)) & 1;
  }
  ADD_FAILURE() << "no " << field << " in " << status;
  return false;
}

TEST(Process, SigPipeStaysAsTheProgramHasItAndChildrenStartWithTheDefault) {
  // The child reports our masks while we wait for it, then its own.
  const std::vector<std::string> argv = {"sh", "-c", "cat /proc/$PPID/status; echo ===; cat /proc/self/status"};
  // An ignored disposition and a blocked mask both survive exec, so in the second round the child
  // would show them unless they are reset for it.
  for (const bool ignoredHere : {false, true}) {
    const TScopedSigPipe setting(ignoredHere ? SIG_IGN : SIG_DFL, ignoredHere);
    const auto before = SigPipeHandler();
    const auto result = RunProcess(argv);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const size_t split = result.Out.find("===");
    ASSERT_NE(split, std::string::npos);
    const std::string ours = result.Out.substr(0, split), child = result.Out.substr(split);
    EXPECT_EQ(MaskHoldsSigPipe(ours, "SigIgn"), ignoredHere) << "changed during the run";
    EXPECT_EQ(SigPipeHandler(), before) << "changed after the run";
    EXPECT_FALSE(MaskHoldsSigPipe(child, "SigIgn")) << ignoredHere;
    EXPECT_FALSE(MaskHoldsSigPipe(child, "SigBlk")) << ignoredHere;
  }
}

TEST(Process, AChildThatStopsReadingEarlyDoesNotEndUs) {
  // At the default disposition a SIGPIPE that got through would end this test program.
  const TScopedSigPipe setting(SIG_DFL, false);
  const std::string input(4 << 20, 'x');  // more than a pipe holds
  const auto result = RunProcess({"sh", "-c", "exec 0<&-; echo gelesen"}, {.Input = input});
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Out, "gelesen\n");
  // A SIGPIPE that was only held back by blocking would still be pending here.
  EXPECT_FALSE(SigPipePending());
  EXPECT_EQ(SigPipeHandler(), SIG_DFL);
}

TEST(Process, MissingProgram) {
  EXPECT_THROW(RunProcess({"/nonexistent/program"}), EProcessError);
  EXPECT_FALSE(FindProgram("pakton-no-such-program"));
  EXPECT_TRUE(FindProgram("sh"));
}

}  // namespace
}  // namespace pakton
