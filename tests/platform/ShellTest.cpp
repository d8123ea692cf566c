/*
 * Checks starting programs, showing folders and opening files without using the real desktop
 * tools. The fixture puts a temporary folder first on PATH, where fake xdg-open and dbus-send
 * scripts log their arguments and exit with a chosen code. Tests install the fakes, call the shell
 * function and read the logs, polling for those written by a detached program.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "TestSupport.h"
#include "platform/Files.h"
#include "platform/Shell.h"

namespace pakton {
namespace {

// Waits for a file that a detached program writes.
std::string AwaitFile(const std::filesystem::path& path) {
  for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The shell creates the file of a redirection before the command writes to it, so a file that
  // has just appeared may still be empty.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return std::filesystem::exists(path) ? ReadWholeFile(path) : std::string("<missing>");
}

// Puts scripts named like the desktop tools first on PATH; each logs its arguments.
class ShellTest : public ::testing::Test {
protected:
  test::TTempDir Dir;
  // The old PATH stays behind the folder, so sh and other tools without a fake are still found.
  test::TScopedEnv Path{"PATH", Dir.Path().string() + ":" + std::getenv("PATH")};

  void FakeTool(const std::string& name, int exitCode) {
    // printf repeats its format for each argument: "a b" and "c" are logged as "a b|c|", which
    // keeps blanks and empty arguments visible. Each call replaces the previous log.
    const auto path = Dir.Write(name, "#!/bin/sh\nprintf '%s|' \"$@\" > \"" +
                                          (Dir / (name + ".log")).string() + "\"\nexit " +
                                          std::to_string(exitCode) + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
};

TEST_F(ShellTest, LaunchDetachedReportsWhetherTheProgramStarted) {
  EXPECT_TRUE(LaunchDetached({"sh", "-c", "pwd > out.txt"}, Dir.Path()));
  EXPECT_EQ(AwaitFile(Dir / "out.txt"), Dir.Path().string() + "\n");
  EXPECT_FALSE(LaunchDetached({"pakton-no-such-program"}));
  EXPECT_FALSE(LaunchDetached({"sh"}, Dir / "missing-folder"));
  EXPECT_FALSE(LaunchDetached({}));
}

TEST_F(ShellTest, FileManagerThroughDBusOrXdgOpen) {
  FakeTool("xdg-open", 0);
  FakeTool("dbus-send", 0);
  const auto folder = Dir / "Ziel, mit Komma";
  EXPECT_TRUE(ShowFolder(folder));
  // dbus-send splits array elements at commas, so a bare comma would turn this one folder into two
  // elements; %2C keeps it whole.
  const std::string uri = "file://" + Dir.Path().string() + "/Ziel%2C%20mit%20Komma";
  EXPECT_EQ(FileUri(folder), uri);
  EXPECT_EQ(ReadWholeFile(Dir / "dbus-send.log"),
            "--session|--print-reply|--dest=org.freedesktop.FileManager1|"
            "/org/freedesktop/FileManager1|org.freedesktop.FileManager1.ShowFolders|"
            "array:string:" + uri + "|string:|");

  FakeTool("dbus-send", 1);  // no file manager service in the session
  EXPECT_TRUE(ShowItem(folder / "a.txt"));
  // The fallback gets the folder that holds a.txt, not the item itself.
  EXPECT_EQ(AwaitFile(Dir / "xdg-open.log"), folder.string() + "|");
}

TEST_F(ShellTest, StartFileRunsProgramsAndOpensDocuments) {
  FakeTool("xdg-open", 0);
  const auto script = Dir.Write("sub/setup.sh", "#!/bin/sh\npwd > started.txt\n");
  ::chmod(script.c_str(), 0644);  // packages do not keep mode bits
  // The script starts although its execute bit is missing, and its working directory is its own
  // folder, as the pwd output shows.
  EXPECT_TRUE(StartFile(script));
  EXPECT_EQ(AwaitFile(Dir / "sub/started.txt"), (Dir / "sub").string() + "\n");

  const auto document = Dir.Write("doc.pdf", "%PDF-1.4");
  EXPECT_TRUE(StartFile(document));
  EXPECT_EQ(AwaitFile(Dir / "xdg-open.log"), document.string() + "|");
  // Opening a document must not make it executable, unlike a script that is to be run.
  EXPECT_EQ(std::filesystem::status(document).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
}

}  // namespace
}  // namespace pakton
