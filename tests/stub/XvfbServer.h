#pragma once
// A private X server for tests that need a display: Xvfb on a free display number, set as
// DISPLAY while the object lives.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

namespace pakton::test {

class TXvfbServer {
public:
  explicit TXvfbServer(int dpi = 96) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      const int number = 100 + static_cast<int>((::getpid() + attempt * 7) % 400);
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
      ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x1024x24", "-dpi",
               dpiText.c_str(), "-nolisten", "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const std::string socket = std::string("/tmp/.X11-unix/X").append(std::to_string(number));
    for (int i = 0; i < 500; ++i) {
      if (::waitpid(FPid, nullptr, WNOHANG) == FPid) return false;  // display taken
      if (std::filesystem::exists(socket)) {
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

  pid_t FPid = -1;
  std::string FDisplay;
  std::string FOldDisplay;
};

}  // namespace pakton::test
