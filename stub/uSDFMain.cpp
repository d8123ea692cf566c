#include "uSDFMain.h"

#include <algorithm>
#include <system_error>

#include "passwords/PasswordText.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "platform/Mail.h"
#include "platform/Shell.h"
#include "platform/TempFiles.h"
#include "platform/Text.h"

namespace pakton {

namespace {

// A progress message and the file it is about, a blank between them unless the message
// ends in one.
std::string WithFileName(const std::string& message, const std::string& name) {
  const bool blank = !message.empty() && static_cast<unsigned char>(message.back()) <= ' ';
  return message + (blank || message.empty() ? "" : " ") + name;
}

}  // namespace

// Generated passwords are shown in dashed groups; the dashes are not part of the key.
std::string StubPassword(const std::string& typed) { return StripDashes(Trim(typed)); }

TStubDesktop TStubDesktop::System() {
  return {.RunExtractedFile = [](const std::filesystem::path& file) { return StartFile(file); },
          .ShowFolder = [](const std::filesystem::path& folder) { return pakton::ShowFolder(folder); },
          .ShowItem = [](const std::filesystem::path& file) { return pakton::ShowItem(file); },
          .ComposeMail = [](const TMailDraft& draft) { return pakton::ComposeMail(draft); }};
}

Tfmmain::Tfmmain(TStubView& view, TStubPackage& package, TPackageSections sections,
                 TGetLang getLang, TStubDesktop desktop)
    : FView(view),
      FPackage(package),
      FSections(std::move(sections)),
      FGetLang(std::move(getLang)),
      FDesktop(std::move(desktop)) {}

std::string Tfmmain::GetLang(int index) const {
  try {
    return FGetLang ? FGetLang(index) : std::string();
  } catch (...) {
    return {};
  }
}

bool Tfmmain::Startup(const std::vector<std::string>& args, const std::string& proposedTarget) {
  SetTargetFolder(proposedTarget);
  WarnUnverifiedSignature(args.size());
  if (FSections.IsInstaller) FView.SetInstallerMode(GetLang(miInstallerMode));
  if (!FSections.Question.empty() && !FView.AskYesNo(FSections.Question, GetLang(miQuestionTitle)))
    return false;
  FCommandLine = TStubCommandLine::Parse(args);
  FCommandLine.EnsureTargetFolder();
  FValidCommandLine = FCommandLine.IsComplete(FSections.IsInstaller);
  if (!FCommandLine.DirectTargetDir.empty()) SetTargetFolder(FCommandLine.DirectTargetDir);
  FIsDropedReply = IsViewerFileArgument(args);
  if (!FValidCommandLine) CollectStartArguments(args);
  return true;
}

// Appended data that no verifier vouches for: warn, then open as usual. An ordinary
// package started with arguments skips the check.
void Tfmmain::WarnUnverifiedSignature(size_t argCount) {
  if (FSections.EndPart <= 0 || (FSections.IsPro && argCount > 0)) return;
  FView.ShowBox(GetLang(miSignatureInvalid) + "\n\n" + kNoValidSignature, GetLang(miWarningTitle),
                TBoxKind::bkWarning);
}

void Tfmmain::SetTargetFolder(const std::string& folder) {
  FFileTargetPath = folder;
  FView.SetTargetFolder(folder);
}

bool Tfmmain::RunUnattended() {
  if (!FValidCommandLine) return false;
  FUnattended = true;
  const bool opened = OpenPackage(FCommandLine.DirectPassword);
  if (opened && !FStarted) {
    if (FCommandLine.DoExecute && !FExecute.empty()) FStarted = FDesktop.RunExtractedFile(FExecute);
    else if (FCommandLine.DoOpen && !FPath.empty()) FDesktop.ShowFolder(FPath);
  }
  FView.Close();
  return true;
}

void Tfmmain::OKClick(const std::string& typedPassword) {
  if (FBusy) return;
  if (FOKMeaning == TOKMeaning::okReply) {
    ReplyOKClick(typedPassword);
    return;
  }
  if (FOKMeaning == TOKMeaning::okShowFiles) {
    ShowFilesAndClose();
    return;
  }
  if (Trim(typedPassword).empty()) {
    FView.ShowBox(GetLang(miNoPassword), GetLang(miWindowTitle), TBoxKind::bkWarning);
    FView.FocusPassword();
    return;
  }
  FView.SetStatus(GetLang(miPleaseWait));
  FbCancel = false;
  if (OpenPackage(typedPassword) && FbShowExplorer && FExecute.empty() && !FPath.empty() &&
      FExtractedSize > 0)
    FDesktop.ShowFolder(FPath);
}

void Tfmmain::CancelClick() {
  if (FBusy) {
    FbCancel = true;
    return;
  }
  FView.Close();
}

void Tfmmain::ShowFilesAndClose() {
  if (!FReplyFileName.empty()) FDesktop.ShowItem(FReplyFileName);
  else if (!FExecute.empty()) FDesktop.RunExtractedFile(FExecute);
  else if (!FPath.empty() && FExtractedSize > 0) FDesktop.ShowFolder(FPath);
  FView.Close();
}

bool Tfmmain::OpenPackage(const std::string& typedPassword) {
  FBusy = true;
  FView.SetBusy(true);
  std::string password = StubPassword(typedPassword);
  TWipeOnExit wipePassword(password);
  std::optional<TBytes> key;
  bool failed = false;
  try {
    key = FPackage.FindMasterKey(password, [this] { FView.ProcessMessages(); });
  } catch (const std::exception&) {
    failed = true;
  }
  if (!failed && !key) {
    FView.Beep(true);
    FView.ShowBox(GetLang(miWrongPassword), GetLang(miWindowTitle), TBoxKind::bkWarning);
    FExitCode = 1;
    FBusy = false;
    FView.SetBusy(false);
    if (++FErrorCounter > 2) FView.Close();
    return false;
  }
  FbValidPasswordFound = !failed;
  if (key) {
    TWipeOnExit wipeKey(*key);
    try {
      Extract(*key, FSections.IsInstaller ? MakeInstallerFolder() : ResolveTargetFolder());
      ShowMessageOrFinish(*key);
      FExitCode = FbCancel ? 1 : 0;
    } catch (const std::exception&) {
      failed = true;
    }
  }
  if (failed) {
    FView.Beep(true);
    FView.ShowBox(GetLang(miDecryptionFailed), GetLang(miWindowTitle), TBoxKind::bkError);
    FExitCode = 1;
  }
  FView.ShowProgress(false);
  if (!failed) FView.SetStatus(GetLang(miFilesDecrypted));
  FView.SetTitle(GetLang(miWindowTitle));
  FView.SetBusy(false);
  FBusy = false;
  return FbValidPasswordFound && !failed;
}

std::filesystem::path Tfmmain::ResolveTargetFolder() const {
  const std::string text(Trim(FFileTargetPath));
  const std::filesystem::path folder =
      text == "." || text == ".." ? std::filesystem::current_path() : std::filesystem::path(text);
  if (folder.empty()) throw EPaktonError("No target folder");
  std::filesystem::create_directories(folder);
  return folder;
}

void Tfmmain::Extract(const TBytes& key, const std::filesystem::path& folder) {
  if (!FUnattended) FView.ShowProgress(true);
  FPath = folder;
  const auto status = [this](const std::string& text) {
    if (!FUnattended) FView.SetStatus(text);
  };
  const TStubExtractEvents events{
      .OnDecryptStart =
          [this, status](const std::string& name) {
            status(name.empty() ? GetLang(miInitialising) : WithFileName(GetLang(miDecrypting), name));
          },
      .OnInflateStart =
          [this, status](const std::string& name) { status(WithFileName(GetLang(miUnpacking), name)); },
      .OnProgress =
          [this](int percent) {
            if (FUnattended) return;
            percent = std::clamp(percent, 0, 100);
            FView.SetProgress(percent);
            FView.SetTitle(std::to_string(percent) + " %");
          },
      .IsCancelled =
          [this] {
            FView.ProcessMessages();
            return FbCancel;
          }};
  const TStubExtractResult result = FPackage.ExtractRecords(key, folder, events);
  FExecute = result.StartFile;
  FExtractedSize = result.ExtractedSize;
}

void Tfmmain::ShowMessageOrFinish(const TBytes& key) {
  const bool showMessage = !FbCancel && !FUnattended && FSections.HasEncryptedMessage;
  std::string message;
  if (showMessage) message = FPackage.DecryptMessage(key);
  FView.Beep(false);
  FOKMeaning = TOKMeaning::okShowFiles;
  FView.SetOKButton(GetLang(miShowFilesCaption), GetLang(miHintExplorer));
  if (FbCancel) return;
  if (!message.empty()) {
    FView.ShowMessageView(message, GetLang(miMessageHeading));
    FView.SetOKButton({}, GetLang(miHintOKMessage));
    FView.SetCancelButton({}, GetLang(miHintCancelMessage));
  } else if (!FSections.IsInstaller) {
    FView.SetCancelButton(GetLang(miQuitCaption), {});
  } else if (!FExecute.empty()) {
    FStarted = FDesktop.RunExtractedFile(FExecute);
    FView.Close();
  }
}

std::filesystem::path MakeInstallerFolder() {
  for (const auto& parent : {TempFolder(), RuntimeFolder(), UserCacheFolder()}) {
    std::error_code error;
    if (parent.empty()) continue;
    std::filesystem::create_directories(parent, error);
    if (std::filesystem::is_directory(parent, error) && !IsNoExecMount(parent))
      return MakePrivateFolder("SDF", parent);
  }
  return MakePrivateFolder("SDF");
}

}  // namespace pakton
