/*
 * Runs TStubTerminal against pseudo terminals and pipes, and checks what it reads, what it prints
 * and whether the echo is switched off and on again. TPseudoTerminal plays the person: Type is the
 * keyboard and Screen is what can be seen, while the code under test holds the Slave end. The pipe
 * tests cover output and input that are no terminal, and a table of cases checks TerminalText on
 * its own.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "StubTerminal.h"
#include "documents/RtfReader.h"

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
    // Zeroed first, so if the mode cannot be read, the echo counts as off.
    termios mode{};
    ::tcgetattr(Slave, &mode);
    return (mode.c_lflag & ECHO) != 0;
  }
  // Bytes written to the master end arrive at the slave as typed keys, and the terminal itself
  // echoes them if ECHO is set.
  void Type(const std::string& text) const { (void)!::write(Master, text.data(), text.size()); }
  // Collects output until nothing has come for 100 ms. Reading uses it up, so a second call
  // returns only what was written since.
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
  TSecretString password;
  // ReadHidden blocks until a line is typed, so it needs a thread of its own while this one types.
  std::thread reader([&] { terminal.ReadHidden("Passwort: ", password); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Typing has to wait until the echo is off; otherwise the terminal would show the password and
  // the test would fail by chance. The deadline keeps a missing switch from hanging the test.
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
  // The counterpart to the hidden password: with the echo restored, typed text shows up again.
  EXPECT_NE(pty.Screen().find("/ziel"), std::string::npos);
}

TEST(StubTerminal, QuestionProgressAndMessageAsPlainText) {
  TPseudoTerminal pty;
  TStubTerminal terminal(pty.Slave, pty.Slave, [](const std::string&) { return "Klartext"; });
  // Both answers are typed ahead and wait in the terminal; each question takes one line. "n" is no
  // and "j" is yes.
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
  // The second 10 prints nothing, and "\r" goes back to the start of the line so that 100
  // overwrites it.
  EXPECT_NE(screen.find("\r10 %\r100 %"), std::string::npos);
  // The terminal turns each "\n" into "\r\n" on output, so the blank line reads "\r\n\r\n" here.
  EXPECT_NE(screen.find("Vertrauliche Nachricht\r\n\r\nKlartext"), std::string::npos);
}

// Written to a pipe or a file, progress is whole lines: where each stretch of it ended.
TEST(StubTerminal, ProgressOffATerminalIsWholeLines) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  TStubTerminal terminal(STDIN_FILENO, pipeFds[1], nullptr);
  terminal.ShowProgress(true);
  // The step back from 54 to 50 does not end the stretch. Only the status text and
  // ShowProgress(false) do, each printing the last value: 100, then 30.
  for (const int percent : {0, 54, 50, 100}) terminal.SetProgress(percent);
  terminal.SetStatus("Entpacke Daten a.txt");
  terminal.SetProgress(30);
  terminal.ShowProgress(false);
  ::close(pipeFds[1]);
  char buffer[256];
  // One read is enough: all the output is short, already in the pipe, and the write end is closed.
  const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
  ::close(pipeFds[0]);
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(std::max<ssize_t>(n, 0))),
            "100 %\nEntpacke Daten a.txt\n30 %\n");
}

struct TTerminalTextCase {
  const char* Name;
  std::string Rtf;
  std::string Text;
};

class StubTerminalText : public testing::TestWithParam<TTerminalTextCase> {};

TEST_P(StubTerminalText, AsTheTerminalShowsIt) {
  EXPECT_EQ(TerminalText(ReadRtf(GetParam().Rtf)), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, StubTerminalText,
    testing::Values(
        TTerminalTextCase{"LinkAddressAfterItsText",
                          R"({\rtf1 Siehe {\field{\*\fldinst HYPERLINK "https://x.example/?a=1&b=2"})"
                          R"({\fldrslt {\b Seite}}} jetzt})",
                          "Siehe Seite <https://x.example/?a=1&b=2> jetzt"},
        TTerminalTextCase{"AddressShownAsTextOnlyOnce",
                          R"({\rtf1{\field{\*\fldinst HYPERLINK "http://www.x.example"}{\fldrslt www.x.example}})"
                          R"( {\field{\*\fldinst HYPERLINK "mailto:a@x.example"}{\fldrslt a@x.example}}})",
                          "www.x.example a@x.example"},
        TTerminalTextCase{"ListMarkersByLevel",
                          R"({\rtf1{\pntext\'b7\tab}a\par\ilvl1{\pntext o\tab}b\par\pard{\pntext 1.\tab}c})",
                          "\u2022 a\n  \u2022 b\n1.\tc"},
        TTerminalTextCase{"PictureNote", R"({\rtf1 Foto {\pict 00} Ende})",
                          "Foto [Bild ausgelassen] Ende"},
        TTerminalTextCase{"TableRowsAsLines",
                          R"({\rtf1\trowd\cellx1000\cellx2000\intbl A\cell B\cell\row\intbl C\cell D\cell\row})",
                          "A\tB\nC\tD"}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(StubTerminal, EndOfInputIsNo) {
  // With the write end closed at once, the first read meets the end of the input.
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  ::close(pipeFds[1]);
  TStubTerminal terminal(pipeFds[0], STDERR_FILENO, nullptr);
  EXPECT_FALSE(terminal.AskYesNo("?", ""));
  TSecretString line;
  EXPECT_FALSE(terminal.ReadHidden("Passwort: ", line));  // no terminal: no echo change, no crash
  ::close(pipeFds[0]);
}

}  // namespace
}  // namespace pakton
