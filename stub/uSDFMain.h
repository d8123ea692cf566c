#pragma once
// The stub's behaviour, free of any toolkit: start-up decisions, the meanings of the OK
// button, the wrong-password counter, extraction with its progress and the after-actions.
// The FLTK window and the terminal dialogue both drive it through TStubView.

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "StubCommandLine.h"
#include "StubController.h"
#include "StubPackage.h"
#include "StubView.h"
#include "StubWork.h"
#include "documents/UlayoutEx.h"
#include "platform/Bytes.h"
#include "platform/Mail.h"
#include "platform/SecretBytes.h"

namespace pakton {

// Heads the list of files whose names the system cannot hold, in a box and in a text file
// of the given name in the target folder.
inline constexpr const char* kRenamedHeading =
    "Diese Dateinamen sind auf diesem System nicht erlaubt; die Dateien wurden so gespeichert:";
inline constexpr const char* kRenamedListName = "Umbenannte Dateien";

// Shown under the signer's name when no trusted certificate vouches for them.
inline constexpr const char* kUntrustedSigner = "(Herausgeber nicht bestätigt)";

// Operations on the desktop that the after-actions need; the defaults use the platform
// layer, tests record the calls instead.
struct TStubDesktop {
  std::function<bool(const std::filesystem::path&)> RunExtractedFile;
  std::function<bool(const std::filesystem::path&)> ShowFolder;
  std::function<bool(const std::filesystem::path&)> ShowItem;  // the file selected in its folder
  std::function<bool(const TMailDraft&)> ComposeMail;         // false: no mail client reached
  static TStubDesktop System();
};

// The typed password as the key table takes it: trimmed, dashes removed.
TSecretString StubPassword(std::string_view typed);

class Tfmmain final : public TStubController {
public:
  using TGetLang = std::function<std::string(int)>;

  Tfmmain(TStubView& view, TStubPackage& package, TPackageSections sections, TGetLang getLang,
          TStubDesktop desktop = TStubDesktop::System());

  // Start-up after the clear sections were read: the signature, installer mode, the
  // question and the command line. False when the program must end (a No to the trust
  // question or to the question). args excludes the program name.
  bool Startup(const std::vector<std::string>& args, const std::string& proposedTarget);

  // Opens the package at once when the command line carries enough; the window closes.
  bool RunUnattended();

  void OKClick(std::string_view typedPassword) override;
  void CancelClick() override;
  void SetTargetFolder(const std::string& folder) override;

  bool OpenPackage(std::string_view typedPassword);

  // 0 after a successful unattended opening or an ordinary close, 1 when the package could
  // not be opened (wrong password, damaged data, cancelled unattended run).
  int ExitCode() const { return FExitCode; }
  bool IsBusy() const { return FBusy; }
  bool IsOpened() const { return FOKMeaning == TOKMeaning::okShowFiles; }
  bool PasswordAccepted() const { return FbValidPasswordFound; }
  bool ValidCommandLine() const { return FValidCommandLine; }
  int ErrorCounter() const { return FErrorCounter; }
  const std::filesystem::path& ExtractedTo() const { return FPath; }
  const std::filesystem::path& StartFile() const { return FExecute; }
  const TPackageSections& Sections() const { return FSections; }
  std::string GetLang(int index) const;

  void SetShowExplorer(bool showExplorer) { FbShowExplorer = showExplorer; }
  void SetAutoHints(bool autoHints) { FbNoAutoHelp = !autoHints; }

  // Replies (ordinary packages only). Dropped files replace the list and enter reply mode;
  // a package file or a duplicate is refused with an error beep.
  bool AcceptsDroppedFiles() const override { return FSections.IsPro && !FBusy; }
  void CollectReplyFiles(const std::vector<std::string>& dropped) override;
  void EnterReplyMode();
  // Writes the reply for the typed password; true on success.
  bool MakeReply(std::string_view typedPassword);
  void SendReply(const std::filesystem::path& reply, const std::string& recipients, const std::string& subject);
  bool IsReplyMode() const { return FOKMeaning == TOKMeaning::okReply; }
  const std::vector<std::string>& ResponseList() const { return FResponseList; }
  const std::filesystem::path& ReplyFileName() const { return FReplyFileName; }

  void ImportKey() override;

private:
  enum class TOKMeaning { okDecrypt, okShowFiles, okReply };
  enum class TKeySearch { ksFound, ksWrongPassword, ksNoTable, ksCancelled, ksFailed };

  // Long work runs aside while a window waits; unattended it runs directly.
  bool WorkAside() const { return !FUnattended && FView.RunsWorkAside(); }
  TKeySearch SearchKey(std::string_view typedPassword, std::optional<TSecretBytes>& key);
  void RefusePassword(TKeySearch search);
  void EndAction();
  std::filesystem::path ResolveTargetFolder() const;
  void Extract(std::span<const uint8_t> key, const std::filesystem::path& folder);
  void ShowMessageOrFinish(std::span<const uint8_t> key);
  void ReportRenamedFiles(const std::vector<TRenamedFile>& renamed);
  void ShowFilesAndClose();
  bool AskSignature(size_t argCount);
  void WarnUnverifiedSignature(const std::string& reason);
  void CollectStartArguments(const std::vector<std::string>& args);
  void ReplyOKClick(std::string_view typedPassword);
  void FinishReply(bool made);
  TReplyForm ReplyForm() const;
  void WriteReply(std::span<const uint8_t> key, TReplyForm form);

  TStubView& FView;
  TStubPackage& FPackage;
  TPackageSections FSections;
  TGetLang FGetLang;
  TStubDesktop FDesktop;
  TStubWork FWork;

  TStubCommandLine FCommandLine;
  bool FValidCommandLine = false;
  std::string FFileTargetPath;
  TOKMeaning FOKMeaning = TOKMeaning::okDecrypt;
  bool FbShowExplorer = false;
  bool FbValidPasswordFound = false;
  int FErrorCounter = 0;
  std::filesystem::path FPath;
  std::filesystem::path FExecute;
  int64_t FExtractedSize = 0;
  bool FBusy = false;
  std::atomic<bool> FbCancel = false;  // set by the window's thread, read by the work
  bool FUnattended = false;
  bool FStarted = false;  // the start file already ran
  int FExitCode = 0;

  bool FbNoAutoHelp = true;
  bool FIsDropedReply = false;  // a ".qlvp" file given as first argument is read
  std::vector<std::string> FResponseList;
  std::filesystem::path FReplyFileName;
};

// The folder an installer package extracts into: a new private folder in the temporary
// folder, or, where that file system does not let programs run, under $XDG_RUNTIME_DIR or
// the user's cache folder.
std::filesystem::path MakeInstallerFolder();

}  // namespace pakton
