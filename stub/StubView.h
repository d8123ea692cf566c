#pragma once
// What the stub's controller asks of a front end: the FLTK window or the terminal dialogue.

#include <filesystem>
#include <optional>
#include <string>

namespace pakton {

enum class TBoxKind { bkInformation, bkWarning, bkError };

// Where a hint bubble points.
enum class THintAnchor { haPassword, haOK };

// The answers that AskYesNo offers; the message table has no entries for them.
inline constexpr const char* kYesCaption = "Ja";
inline constexpr const char* kNoCaption = "Nein";

class TStubView {
public:
  virtual ~TStubView() = default;

  virtual void ShowBox(const std::string& text, const std::string& caption, TBoxKind kind) = 0;
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
  virtual void Beep(bool warning) = 0;

  virtual void SetTitle(const std::string& title) = 0;
  virtual void SetStatus(const std::string& text) = 0;
  virtual void ShowProgress(bool visible) = 0;
  virtual void SetProgress(int percent) = 0;
  virtual void SetBusy(bool busy) = 0;  // wait cursor

  virtual void SetTargetFolder(const std::string& folder) = 0;
  // Installer packages hide the folder choice; the folder label shows caption in bold.
  virtual void SetInstallerMode(const std::string& caption) = 0;
  // An empty caption keeps the current one.
  virtual void SetOKButton(const std::string& caption, const std::string& hint) = 0;
  virtual void SetCancelButton(const std::string& caption, const std::string& hint) = 0;
  // The decrypted confidential message (RTF) fills the window under the given heading.
  virtual void ShowMessageView(const std::string& rtf, const std::string& heading) = 0;
  virtual void FocusPassword() = 0;

  // Replies: the folder choice (field, label, button) disappears, the caption bar shows
  // caption and the password field gets passwordHint.
  virtual void ShowReplyMode(const std::string& caption, const std::string& passwordHint) = 0;
  // A bubble with the hint of the control it points at.
  virtual void ShowHintBubble(THintAnchor anchor) = 0;

  // Key import.
  virtual std::string PasswordText() const = 0;
  virtual void SetPassword(const std::string& password) = 0;
  virtual void FocusOK() = 0;
  // The clipboard's text; empty when it holds none.
  virtual std::string ClipboardText() = 0;
  // The key file the recipient chooses; none when the dialog is cancelled. filter has the
  // form "Text|*.waf|All|*.*".
  virtual std::optional<std::filesystem::path> ChooseKeyFile(const std::string& title,
                                                             const std::string& filter) = 0;

  // Long work: a front end with input to answer meanwhile (a window) lets it run on a thread
  // of its own and waits in AwaitEvents on its own thread; one without (a terminal) says
  // false, and the work runs directly.
  virtual bool RunsWorkAside() const = 0;
  // On the front end's thread: handles what comes (input, repaints) and returns after an
  // event, a WakeUp or a short while.
  virtual void AwaitEvents() = 0;
  // From any thread: ends an AwaitEvents early.
  virtual void WakeUp() = 0;
  virtual void Close() = 0;
};

}  // namespace pakton
