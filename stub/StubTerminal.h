#pragma once
// The stub's dialogue on a text terminal, for machines without a display: the question,
// the info text, the password without echo, the target folder, a progress line and the
// confidential message, all as plain text.

#include <functional>
#include <string>

#include "StubView.h"
#include "documents/RichText.h"
#include "platform/SecretBytes.h"

namespace pakton {

// Styled text as a terminal shows it: list markers, a note for each picture and the address
// of each link after its text, so that it can be followed.
std::string TerminalText(const TRichText& text);

class Tfmmain;

struct TTerminalTexts {
  std::string PasswordLabel = "Passwort";
  std::string TargetLabel = "Ziel";
  std::string InfoText;  // plain text shown before the password is asked
};

class TStubTerminal : public TStubView {
public:
  using TRtfToText = std::function<std::string(const std::string&)>;

  // Reads from inFd and writes to outFd; the password is read without echo when inFd
  // is a terminal. Progress counts on one line on a terminal; elsewhere (a pipe, a file)
  // only where it ended is written, as a line of its own.
  TStubTerminal(int inFd, int outFd, TRtfToText rtfToText);

  // Asks for password and folder until the package opens, the recipient gives up
  // (end of input) or the third wrong password closes the dialogue. In reply mode only
  // the password is asked, until the reply is made.
  void Run(Tfmmain& controller, const TTerminalTexts& texts, bool isInstaller);

  bool Closed() const { return FClosed; }

  // TStubView
  void ShowBox(const std::string& text, const std::string& caption, TBoxKind kind) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  void Beep(bool) override {}
  void SetTitle(const std::string&) override {}
  void SetStatus(const std::string& text) override;
  void ShowProgress(bool visible) override;
  void SetProgress(int percent) override;
  void SetBusy(bool) override {}
  void SetTargetFolder(const std::string& folder) override { FTargetFolder = folder; }
  void SetInstallerMode(const std::string& caption) override;
  void SetOKButton(const std::string&, const std::string&) override {}
  void SetCancelButton(const std::string&, const std::string&) override {}
  void ShowMessageView(const std::string& rtf, const std::string& heading) override;
  void FocusPassword() override {}
  void ShowReplyMode(const std::string& caption, const std::string& passwordHint) override;
  void ShowHintBubble(THintAnchor) override {}
  // A terminal has no password field to fill, no clipboard and no file dialog.
  std::string PasswordText() const override { return {}; }
  void SetPassword(const std::string&) override {}
  void FocusOK() override {}
  std::string ClipboardText() override { return {}; }
  std::optional<std::filesystem::path> ChooseKeyFile(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  // No input while the work runs: it runs directly.
  bool RunsWorkAside() const override { return false; }
  void AwaitEvents() override {}
  void WakeUp() override {}
  void Close() override { FClosed = true; }

  // One line of input; false at the end of input. Without echo when asked and possible.
  bool ReadLine(std::string& line);
  bool ReadHidden(const std::string& prompt, TSecretString& line);

private:
  void Write(const std::string& text);
  // Reads up to the end of the line; false at the end of input before any character.
  template <class TLine>
  bool ReadInto(TLine& line);
  void EndProgressLine();

  int FIn;
  int FOut;
  bool FOutIsTerminal;
  TRtfToText FRtfToText;
  std::string FTargetFolder;
  bool FClosed = false;
  bool FProgressShown = false;
  int FLastPercent = -1;
};

}  // namespace pakton
