#pragma once
// The stub's behaviour, free of any toolkit: start-up decisions, the meanings of the OK
// button, the wrong-password counter, extraction with its progress and the after-actions.
// The FLTK window and the terminal dialogue both drive it through TStubView.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "StubCommandLine.h"
#include "StubPackage.h"
#include "StubView.h"
#include "platform/Bytes.h"

namespace pakton {

// Message-table indices the controller shows.
enum TStubMessage : int {
  msgTitle = 0,
  msgWrongPassword = 9,
  msgDecrypting = 11,
  msgInitialising = 12,
  msgPleaseWait = 15,
  msgDecryptFailed = 16,
  msgDecrypted = 17,
  msgUnpacking = 18,
  msgInstallerMode = 19,
  msgNoPassword = 20,
  msgQuestionTitle = 22,
  msgShowFiles = 23,
  msgConfidential = 24,
  msgMessageOKHint = 30,
  msgMessageCancelHint = 31,
  msgSignatureInvalid = 32,
  msgWarningTitle = 33,
  msgShowFilesHint = 34,
  msgQuit = 43,
};

// The platform's reason when an appended signature cannot be verified.
inline constexpr const char* kNoValidSignature = "Keine gültige Signatur gefunden";

// Operations on the desktop that the after-actions need; the defaults use the platform
// layer, tests record the calls instead.
struct TStubDesktop {
  std::function<bool(const std::filesystem::path&)> RunExtractedFile;
  std::function<bool(const std::filesystem::path&)> ShowFolder;
  static TStubDesktop System();
};

class Tfmmain {
public:
  using TGetLang = std::function<std::string(int)>;

  Tfmmain(TStubView& view, TStubPackage& package, TPackageSections sections, TGetLang getLang,
          TStubDesktop desktop = TStubDesktop::System());

  // Start-up after the clear sections were read: the signature warning, installer mode,
  // the question and the command line. False when the program must end (a No to the
  // question). args excludes the program name.
  bool Startup(const std::vector<std::string>& args, const std::string& proposedTarget);

  // Opens the package at once when the command line carries enough; the window closes.
  bool RunUnattended();

  void OKClick(const std::string& typedPassword);
  void CancelClick();
  void SetTargetFolder(const std::string& folder);

  bool OpenPackage(const std::string& typedPassword);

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

private:
  enum class TOKMeaning { okDecrypt, okShowFiles };

  std::filesystem::path ResolveTargetFolder() const;
  void Extract(const TBytes& key, const std::filesystem::path& folder);
  void ShowMessageOrFinish(const TBytes& key);
  void ShowFilesAndClose();
  void WarnUnverifiedSignature(size_t argCount);

  TStubView& FView;
  TStubPackage& FPackage;
  TPackageSections FSections;
  TGetLang FGetLang;
  TStubDesktop FDesktop;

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
  bool FbCancel = false;
  bool FUnattended = false;
  bool FStarted = false;  // the start file already ran
  int FExitCode = 0;
};

// The folder an installer package extracts into: a new private folder in the temporary
// folder, or, where that file system does not let programs run, under $XDG_RUNTIME_DIR or
// the user's cache folder.
std::filesystem::path MakeInstallerFolder();

}  // namespace pakton
