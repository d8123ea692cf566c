#include <gtest/gtest.h>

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
  const std::string input = test::PseudoRandomBytes(4 << 20, 1);
  const auto result = RunProcess({"cat"}, {.Input = input});
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Out, input);
}

TEST(Process, EnvironmentAndWorkingDir) {
  test::TTempDir dir;
  const test::TScopedEnv gone("PAKTON_GONE", "x");
  const auto result = RunProcess({"sh", "-c", "echo \"$PAKTON_SET:${PAKTON_GONE-unset}:$(pwd)\""},
                                 {.Environment = {{"PAKTON_SET", "yes"}, {"PAKTON_GONE", ""}},
                                  .WorkingDir = dir.Path()});
  EXPECT_EQ(result.Out, "yes:unset:" + dir.Path().string() + "\n");
}

TEST(Process, TimeoutKillsTheProgram) {
  const auto result =
      RunProcess({"sh", "-c", "sleep 30 & wait"}, {.Timeout = std::chrono::milliseconds(200)});
  EXPECT_TRUE(result.TimedOut);
  EXPECT_EQ(result.ExitCode, -1);
}

TEST(Process, MissingProgram) {
  EXPECT_THROW(RunProcess({"/nonexistent/program"}), EProcessError);
  EXPECT_FALSE(FindProgram("pakton-no-such-program"));
  EXPECT_TRUE(FindProgram("sh"));
}

}  // namespace
}  // namespace pakton
