/*
 * Checks which parent folder MakeInstallerFolder picks, first with a temporary folder mounted
 * noexec, then with an ordinary one. The second test starts this same binary again in a mount
 * namespace of its own, where the first test prints the folder it got. The parent then cuts the
 * path out of the child's output and looks at it from outside.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <iostream>

#include "TestSupport.h"
#include "uSDFMain.h"

namespace pakton {
namespace {

constexpr const char* kChildMarker = "PAKTON_TEST_PRINT_INSTALLER_FOLDER";

// Runs inside the mount namespace that the next test sets up.
TEST(InstallerFolder, PrintsItsChoice) {
  if (!std::getenv(kChildMarker)) GTEST_SKIP() << "runs as the child of AvoidsNoexecTemp";
  std::cout << "folder=" << MakeInstallerFolder().string() << "\n";
}

TEST(InstallerFolder, AvoidsNoexecTemp) {
  if (::geteuid() != 0 || !FindProgram("unshare"))
    GTEST_SKIP() << "needs root to mount a noexec temporary folder";
  test::TTempDir dir;
  std::filesystem::create_directories(dir / "tmp");
  std::filesystem::create_directories(dir / "runtime");
  const auto self = std::filesystem::read_symlink("/proc/self/exe");
  // The shell mounts inside the new namespace, so the mount goes away with the child. exec puts
  // the test binary in the shell's place, so ExitCode is the child test's own.
  const auto result = RunProcess(
      {"unshare", "-m", "sh", "-c",
       "mount -t tmpfs -o noexec tmpfs \"$1\" && exec \"$2\" "
       "--gtest_filter=InstallerFolder.PrintsItsChoice",
       "sh", (dir / "tmp").string(), self.string()},
      {.Environment = {{"TMPDIR", (dir / "tmp").string()},
                       {"XDG_RUNTIME_DIR", (dir / "runtime").string()},
                       {kChildMarker, "1"}}});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const auto start = result.Out.find("folder=");
  ASSERT_NE(start, std::string::npos) << result.Out;
  // The 7 is the length of "folder=": the path runs from there to the line break.
  const std::filesystem::path folder =
      result.Out.substr(start + 7, result.Out.find('\n', start) - start - 7);
  EXPECT_EQ(folder.parent_path(), dir / "runtime");
  EXPECT_TRUE(std::filesystem::is_directory(folder));

  // An ordinary temporary folder is used as it is.
  setenv("TMPDIR", (dir / "runtime").c_str(), 1);
  const auto plain = MakeInstallerFolder();
  unsetenv("TMPDIR");
  EXPECT_EQ(plain.parent_path(), dir / "runtime");
}

}  // namespace
}  // namespace pakton
