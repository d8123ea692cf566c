#pragma once
// A private X server for tests that need a display: Xvfb on a free display number, set as
// DISPLAY while the object lives.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/Process.h"

namespace pakton::test {

class TXvfbServer {
public:
  explicit TXvfbServer(int dpi = 96) {
    // A number derived from our pid, so tests running side by side do not meet.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const int number = 1000 + static_cast<int>(::getpid() % 30000) + attempt * 30000;
      if (std::filesystem::exists(std::string("/tmp/.X").append(std::to_string(number)).append("-lock")))
        continue;
      if (Start(number, dpi)) return;
    }
    throw std::runtime_error("Xvfb did not start");
  }
  ~TXvfbServer() {
    ::kill(FPid, SIGTERM);
    ::waitpid(FPid, nullptr, 0);
    if (FOldDisplay.empty()) ::unsetenv("DISPLAY");
    else ::setenv("DISPLAY", FOldDisplay.c_str(), 1);
  }
  TXvfbServer(const TXvfbServer&) = delete;
  TXvfbServer& operator=(const TXvfbServer&) = delete;

  const std::string& Display() const { return FDisplay; }

private:
  bool Start(int number, int dpi) {
    const std::string display = std::string(":").append(std::to_string(number));
    const std::string dpiText = std::to_string(dpi);
    FPid = ::fork();
    if (FPid == 0) {
      // Dies with the test and never holds the test's output open.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int devNull = ::open("/dev/null", O_RDWR);
      ::dup2(devNull, STDOUT_FILENO);
      ::dup2(devNull, STDERR_FILENO);
      ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x1024x24", "-dpi",
               dpiText.c_str(), "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const std::string socket = std::string("/tmp/.X11-unix/X").append(std::to_string(number));
    for (int i = 0; i < 500; ++i) {
      if (::waitpid(FPid, nullptr, WNOHANG) == FPid) return false;  // display taken
      // Accepting, and still ours: a server of the same number started by someone else
      // would have made our Xvfb give up.
      if (Accepts(socket) && ::waitpid(FPid, nullptr, WNOHANG) == 0 && Answers(display)) {
        const char* old = std::getenv("DISPLAY");
        FOldDisplay = old ? old : "";
        FDisplay = display;
        ::setenv("DISPLAY", FDisplay.c_str(), 1);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, nullptr, 0);
    return false;
  }

  // The socket file appears before the server listens; only a connection tells it is ready.
  static bool Accepts(const std::string& socketPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
  }

  // A client can talk to the server (a loaded machine may take a while after the socket).
  static bool Answers(const std::string& display) {
    if (!FindProgram("xdotool")) return true;
    return RunProcess({"xdotool", "getdisplaygeometry"},
                      {.Environment = {{"DISPLAY", display}},
                       .Timeout = std::chrono::seconds(10)})
               .ExitCode == 0;
  }

  pid_t FPid = -1;
  std::string FDisplay;
  std::string FOldDisplay;
};

// A test suite whose tests share one X server of 96 dots per inch.
class TXvfbSuite : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Server = new TXvfbServer(96); }
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }
  static inline TXvfbServer* Server = nullptr;
};

}  // namespace pakton::test
