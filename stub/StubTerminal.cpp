/*
 * Holds the dialogue over two file descriptors with blocking reads and writes. Run asks for
 * password and folder and hands them to the controller until it accepts the password, Close has
 * set FClosed or the input ends. The TStubView methods write the output. Boxes, questions, status
 * lines and messages first call EndProgressLine, so that they do not land on a half-written
 * progress line.
 */
#include "StubTerminal.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "StubTextLayout.h"
#include "platform/Bytes.h"
#include "uSDFMain.h"

namespace pakton {

namespace {

// The runs of a paragraph as one text, each link's address after the link's text unless the
// text already says it.
std::string ParagraphText(const TRichParagraph& paragraph) {
  std::string text;
  // Two blanks per list level, with the level held within 0 to 8: level 2 puts four blanks before
  // the bullet.
  if (paragraph.Format.Bullet)
    text.append(2 * static_cast<size_t>(std::clamp(paragraph.Format.ListLevel, 0, 8)), ' ').append("\u2022 ");
  const auto& runs = paragraph.Runs;
  std::string linkText;
  for (size_t i = 0; i < runs.size(); ++i) {
    text += runs[i].Text;
    if (runs[i].Link.empty()) continue;
    linkText += runs[i].Text;
    // A link may be spread over several runs in different formats; its address is written once,
    // after the last run that carries it.
    if (i + 1 < runs.size() && runs[i + 1].Link == runs[i].Link) continue;
    const std::string& link = runs[i].Link;
    // True when the address is exactly the scheme plus the link's text: "mailto:info" after "info"
    // is 7 + 4 characters, so no address is added.
    const auto says = [&](std::string_view scheme) {
      return link.size() == scheme.size() + linkText.size() && link.starts_with(scheme) &&
             link.ends_with(linkText);
    };
    if (!says("") && !says("http://") && !says("mailto:")) text.append(" <").append(link).append(">");
    linkText.clear();
  }
  std::string note = "[";
  note.append(kPictureNote).append("]");
  // The search goes on behind the inserted note, so the loop ends even if the note contains the
  // text being replaced.
  for (size_t at = text.find(kPictureText); at != std::string::npos; at = text.find(kPictureText, at + note.size()))
    text.replace(at, kPictureText.size(), note);
  return text;
}

std::string Titled(const std::string& caption, const std::string& text) {
  std::string line = caption;
  if (!line.empty()) line += ": ";
  line += text;
  return line;
}

// Switches terminal echo off for its lifetime; does nothing on a pipe or file.
class TNoEcho {
public:
  explicit TNoEcho(int fd) : FFd(fd) {
    if (::tcgetattr(fd, &FSaved) != 0) return;
    termios quiet = FSaved;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    // ECHONL still shows the newline in line mode, so the next output starts on a line of its own.
    quiet.c_lflag |= ECHONL;
    // FActive is set only once the change has worked; the destructor then restores just what was
    // changed here.
    FActive = ::tcsetattr(fd, TCSANOW, &quiet) == 0;
  }
  ~TNoEcho() {
    if (FActive) ::tcsetattr(FFd, TCSANOW, &FSaved);
  }
  TNoEcho(const TNoEcho&) = delete;
  TNoEcho& operator=(const TNoEcho&) = delete;

private:
  int FFd;
  termios FSaved{};
  bool FActive = false;
};

}  // namespace

TStubTerminal::TStubTerminal(int inFd, int outFd, TRtfToText rtfToText)
    : FIn(inFd), FOut(outFd), FOutIsTerminal(::isatty(outFd) == 1), FRtfToText(std::move(rtfToText)) {}

std::string TerminalText(const TRichText& text) {
  TRichText shown;
  for (const TRichParagraph& paragraph : text.Paragraphs) {
    TRichParagraph& line = shown.Paragraphs.emplace_back();
    // The cell goes along, so that the new paragraph keeps its place in a table.
    line.Cell = paragraph.Cell;
    line.Append(ParagraphText(paragraph), {});
  }
  return RichTextToPlainText(shown);
}

void TStubTerminal::Write(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // write may take only part of the text, so the loop goes on from done. An interrupted call is
    // repeated; after another failure the rest is dropped.
    const ssize_t n = ::write(FOut, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

bool TStubTerminal::ReadHidden(const std::string& prompt, TSecretString& line) {
  // Echo goes off before the prompt appears, so nothing typed after it is ever shown.
  TNoEcho noEcho(FIn);
  Write(prompt);
  return ReadInto(line);
}

bool TStubTerminal::ReadLine(std::string& line) { return ReadInto(line); }

// A template, so that a password is read straight into a TSecretString and not by way of a
// std::string. Reading single bytes leaves what follows the newline to the next call.
template <class TLine>
bool TStubTerminal::ReadInto(TLine& line) {
  line.clear();
  char c;
  for (;;) {
    const ssize_t n = ::read(FIn, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    // A last line without a newline still counts: "abc" and then the end of input gives true, the
    // call after it false.
    if (n <= 0) return !line.empty();
    if (c == '\n') return true;
    if (c != '\r') line += c;
  }
}

void TStubTerminal::EndProgressLine() {
  // FLastPercent is -1 while no progress line is open. After 10, 55 and 100 a terminal needs just
  // the newline; a pipe gets "100 %" as its one line.
  if (FLastPercent >= 0) Write(FOutIsTerminal ? "\n" : std::to_string(FLastPercent).append(" %\n"));
  FLastPercent = -1;
}

void TStubTerminal::ShowBox(const std::string& text, const std::string& caption, TBoxKind) {
  EndProgressLine();
  Write(Titled(caption, text) + "\n");
}

bool TStubTerminal::AskYesNo(const std::string& text, const std::string& caption) {
  EndProgressLine();
  Write(Titled(caption, text) + "\n[j/n] ");
  std::string answer;
  if (!ReadLine(answer)) return false;
  // The first character decides. An empty line counts as no, like the end of input above.
  return !answer.empty() && (answer[0] == 'j' || answer[0] == 'J' || answer[0] == 'y' ||
                             answer[0] == 'Y');
}

void TStubTerminal::SetStatus(const std::string& text) {
  if (text.empty()) return;
  EndProgressLine();
  Write(text + "\n");
}

void TStubTerminal::ShowProgress(bool visible) {
  FProgressShown = visible;
  if (!visible) EndProgressLine();
}

void TStubTerminal::SetProgress(int percent) {
  if (!FProgressShown || percent == FLastPercent) return;
  FLastPercent = percent;
  // The carriage return goes back to the start of the line, so the new figure overwrites the old
  // one.
  if (FOutIsTerminal) Write(std::string("\r").append(std::to_string(percent)).append(" %"));
}

void TStubTerminal::SetInstallerMode(const std::string& caption) { Write(caption + "\n"); }

void TStubTerminal::ShowMessageView(const std::string& rtf, const std::string& heading) {
  EndProgressLine();
  // Without a converter the RTF is written as it is.
  Write("\n" + heading + "\n\n" + (FRtfToText ? FRtfToText(rtf) : rtf) + "\n");
}

void TStubTerminal::ShowReplyMode(const std::string& caption, const std::string& passwordHint) {
  Write(caption + "\n" + passwordHint + "\n");
}

void TStubTerminal::Run(Tfmmain& controller, const TTerminalTexts& texts, bool isInstaller) {
  if (!texts.InfoText.empty()) Write(texts.InfoText + "\n\n");
  const bool reply = controller.IsReplyMode();
  if (reply)
    for (const auto& file : controller.ResponseList()) Write("  " + file + "\n");
  // Each turn is one try; OKClick may end the loop by having the password accepted or the view
  // closed.
  while (!FClosed && !controller.PasswordAccepted()) {
    TSecretString password;
    if (!ReadHidden(texts.PasswordLabel + ": ", password)) {
      // No newline was typed at the end of input, so the prompt's line is ended here.
      Write("\n");
      return;
    }
    if (!isInstaller && !reply) {
      Write(texts.TargetLabel + " [" + FTargetFolder + "]: ");
      std::string folder;
      // The end of input here gives up the try, and the password already read is not passed on.
      if (!ReadLine(folder)) return;
      // An empty line keeps the folder shown in brackets. A new one has to reach the controller
      // before OKClick.
      if (!folder.empty()) controller.SetTargetFolder(folder);
    }
    controller.OKClick(password);
  }
}

}  // namespace pakton
