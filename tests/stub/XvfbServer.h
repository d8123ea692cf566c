#pragma once
// A private X server for tests that need a display: Xvfb on a display number it picks
// itself, set as DISPLAY while the object lives.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace pakton::test {

class TXvfbServer {
public:
  explicit TXvfbServer(int dpi = 96) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    FPid = ::fork();
    if (FPid == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const std::string dpiText = std::to_string(dpi);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-dpi",
               dpiText.c_str(), "-nolisten", "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    char buffer[16] = {};
    const ssize_t got = ::read(fds[0], buffer, sizeof buffer - 1);
    ::close(fds[0]);
    if (got <= 0) throw std::runtime_error("Xvfb did not start");
    buffer[got - (buffer[got - 1] == '\n')] = '\0';
    FDisplay = std::string(":") + buffer;
    const char* old = std::getenv("DISPLAY");
    FOldDisplay = old ? old : "";
    ::setenv("DISPLAY", FDisplay.c_str(), 1);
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
  pid_t FPid = -1;
  std::string FDisplay;
  std::string FOldDisplay;
};

}  // namespace pakton::test
