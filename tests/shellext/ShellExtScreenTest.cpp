// The message boxes of VMPSHL4 on a private X server, read back from the screen as any
// other program could and kept as pictures in the build folder to be looked at.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "XvfbServer.h"

namespace pakton {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class ShellExtScreenTest : public test::TXvfbSuite {
protected:
  // A copy of the program with no wizard beside it, started without waiting.
  pid_t StartLonely(const std::vector<std::string>& items) {
    const fs::path lonely = Dir / "lonely/VMPSHL4";
    if (!fs::exists(lonely)) {
      fs::create_directories(lonely.parent_path());
      fs::copy_file(test::ProgramPath("VMPSHL4"), lonely);
    }
    std::vector<std::string> argv{lonely.string(), "--"};
    argv.insert(argv.end(), items.begin(), items.end());
    const pid_t child = ::fork();
    if (child == 0) {
      for (const auto& [name, value] : {std::pair{"HOME", Dir / "home"}, {"XDG_CONFIG_HOME", Dir / "config"},
                                        {"PAKTON_SYSCONF_DIR", Dir / "etc"}, {"TMPDIR", Dir.Path()},
                                        {"XDG_RUNTIME_DIR", Dir.Path()}})
        ::setenv(name, value.c_str(), 1);
      ::unsetenv("QT_QPA_PLATFORM");
      std::vector<char*> args;
      for (std::string& arg : argv) args.push_back(arg.data());
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    return child;
  }

  test::TTempDir Dir;
};

TEST_F(ShellExtScreenTest, MessageBoxes) {
  const struct {
    std::vector<std::string> Items;
    const char* Caption;
    const char* Picture;
  } cases[] = {
      {{"/tmp/a.txt"}, "Fehler", "shellext-failure-box.png"},
      {{"sftp://server/home/ann/Bericht.pdf", "trash:///Alt.txt"}, "Velmora Pakton", "shellext-skipped-box.png"},
  };
  ::unsetenv("QT_QPA_PLATFORM");
  int argc = 1;
  char name[] = "shellext_screen_test";
  char* argv[] = {name, nullptr};
  QGuiApplication application(argc, argv);
  for (const auto& test : cases) {
    SCOPED_TRACE(test.Caption);
    const pid_t child = StartLonely(test.Items);
    const TProcessResult found = RunProcess({"xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                             std::to_string(child)},
                                            {.Timeout = 60s});
    ASSERT_EQ(found.ExitCode, 0) << "no window appeared";
    const std::string window = found.Out.substr(0, found.Out.find('\n'));
    const TProcessResult title = RunProcess({"xdotool", "getwindowname", window}, {.Timeout = 10s});
    EXPECT_EQ(title.Out, std::string(test.Caption) + "\n");
    // Mapped before it is drawn: the screen is read until the box shows on the black root.
    QImage shot;
    int drawn = 0;
    for (int attempt = 0; attempt < 200 && drawn <= 100; ++attempt) {
      RunProcess({"xdotool", "sleep", "0.05"}, {.Timeout = 10s});
      shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
      drawn = 0;
      for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4) drawn += shot.pixel(x, y) != shot.pixel(0, 0);
    }
    EXPECT_GT(drawn, 100);
    EXPECT_TRUE(shot.save(QString::fromStdString((test::ProgramDir().parent_path() / test.Picture).string())));
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
  }
}

}  // namespace
}  // namespace pakton
