#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "StubTerminal.h"

namespace pakton {
namespace {

class TPseudoTerminal {
public:
  TPseudoTerminal() {
    if (::openpty(&Master, &Slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
  }
  ~TPseudoTerminal() {
    ::close(Master);
    ::close(Slave);
  }
  bool EchoOn() const {
    termios mode{};
    ::tcgetattr(Slave, &mode);
    return (mode.c_lflag & ECHO) != 0;
  }
  void Type(const std::string& text) const { (void)!::write(Master, text.data(), text.size()); }
  std::string Screen() const {
    std::string out;
    char buffer[256];
    for (;;) {
      pollfd ready{Master, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) return out;
      const ssize_t n = ::read(Master, buffer, sizeof buffer);
      if (n <= 0) return out;
      out.append(buffer, static_cast<size_t>(n));
    }
  }
  int Master = -1;
  int Slave = -1;
};

TEST(StubTerminal, PasswordIsReadWithoutEcho) {
  TPseudoTerminal pty;
  TStubTerminal terminal(pty.Slave, pty.Slave, nullptr);
  std::string password;
  std::thread reader([&] { terminal.ReadHidden("Passwort: ", password); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (pty.EchoOn() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  pty.Type("geheim 1\n");
  reader.join();
  EXPECT_EQ(password, "geheim 1");
  EXPECT_EQ(pty.Screen().find("geheim"), std::string::npos);
  EXPECT_TRUE(pty.EchoOn());  // restored

  std::string folder;
  std::thread visible([&] { terminal.ReadLine(folder); });
  pty.Type("/ziel\n");
  visible.join();
  EXPECT_EQ(folder, "/ziel");
  EXPECT_NE(pty.Screen().find("/ziel"), std::string::npos);
}

TEST(StubTerminal, QuestionProgressAndMessageAsPlainText) {
  TPseudoTerminal pty;
  TStubTerminal terminal(pty.Slave, pty.Slave, [](const std::string&) { return "Klartext"; });
  pty.Type("n\nj\n");
  EXPECT_FALSE(terminal.AskYesNo("Einverstanden?", "Frage"));
  EXPECT_TRUE(terminal.AskYesNo("Einverstanden?", "Frage"));
  terminal.ShowProgress(true);
  terminal.SetProgress(10);
  terminal.SetProgress(10);
  terminal.SetProgress(100);
  terminal.ShowProgress(false);
  terminal.ShowMessageView("{\\rtf1 x}", "Vertrauliche Nachricht");
  const std::string screen = pty.Screen();
  EXPECT_NE(screen.find("Frage: Einverstanden?"), std::string::npos);
  EXPECT_NE(screen.find("\r10 %\r100 %"), std::string::npos);
  EXPECT_NE(screen.find("Vertrauliche Nachricht\r\n\r\nKlartext"), std::string::npos);
}

TEST(StubTerminal, EndOfInputIsNo) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  ::close(pipeFds[1]);
  TStubTerminal terminal(pipeFds[0], STDERR_FILENO, nullptr);
  EXPECT_FALSE(terminal.AskYesNo("?", ""));
  std::string line;
  EXPECT_FALSE(terminal.ReadHidden("Passwort: ", line));  // no terminal: no echo change, no crash
  ::close(pipeFds[0]);
}

}  // namespace
}  // namespace pakton
