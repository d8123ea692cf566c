/*
 * Carries a package from start-up to its after-actions and leaves the drawing to FView. Startup
 * settles signature, question and command line and must run before RunUnattended, which relies on
 * the verdict it stores. Both RunUnattended and OKClick lead to OpenPackage, which looks for a
 * key, extracts with it and lets ShowMessageOrFinish turn the OK button from opening into showing
 * files. Long work goes through FWork, and its progress comes back to the window through
 * FWork.Show. FBusy keeps a second action out meanwhile, and FbCancel is the flag the work looks
 * at to stop early.
 */
#include "uSDFMain.h"

#include <algorithm>
#include <system_error>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Mail.h"
#include "platform/PathText.h"
#include "platform/Shell.h"
#include "platform/TempFiles.h"
#include "platform/Text.h"

namespace pakton {

namespace {

// A progress message and the file it is about, a blank between them unless the message
// ends in one.
std::string WithFileName(const std::string& message, const std::string& name) {
  // The cast matters where char is signed: the last byte of a UTF-8 character such as "…" would be
  // negative, compare below the blank and lose the separator.
  const bool blank = !message.empty() && static_cast<unsigned char>(message.back()) <= ' ';
  return message + (blank || message.empty() ? "" : " ") + name;
}

// Thrown from the key search when the recipient cancels it; no std::exception, so no
// handler of failures takes it.
struct TSearchCancelled {};

}  // namespace

// Generated passwords are shown in dashed groups; the dashes are not part of the key.
TSecretString StubPassword(std::string_view typed) {
  TSecretString password;
  // Only the ends are trimmed, so " ab-cd " becomes "abcd" while a blank inside stays part of the
  // key.
  for (const char c : Trim(typed))
    if (c != '-') password += c;
  return password;
}

TStubDesktop TStubDesktop::System() {
  // Inside this class the plain names ShowFolder, ShowItem and ComposeMail would find the members,
  // so the platform functions need the pakton:: prefix.
  return {.RunExtractedFile = [](const std::filesystem::path& file) { return StartFile(file); },
          .ShowFolder = [](const std::filesystem::path& folder) { return pakton::ShowFolder(folder); },
          .ShowItem = [](const std::filesystem::path& file) { return pakton::ShowItem(file); },
          .ComposeMail = [](const TMailDraft& draft) { return pakton::ComposeMail(draft); }};
}

// View and package are kept as references and must outlive this object.
Tfmmain::Tfmmain(TStubView& view, TStubPackage& package, TPackageSections sections,
                 TGetLang getLang, TStubDesktop desktop)
    : FView(view),
      FPackage(package),
      FSections(std::move(sections)),
      FGetLang(std::move(getLang)),
      FDesktop(std::move(desktop)),
      FWork(view) {}

// A missing or throwing lookup gives empty text, so a caller may take empty as "no text set";
// FinishReply leaves out its question on that ground.
std::string Tfmmain::GetLang(int index) const {
  try {
    return FGetLang ? FGetLang(index) : std::string();
  } catch (...) {
    return {};
  }
}

bool Tfmmain::Startup(const std::vector<std::string>& args, const std::string& proposedTarget) {
  SetTargetFolder(proposedTarget);
  // Leaves before the command line is parsed, so after a No FValidCommandLine is still false and
  // RunUnattended does nothing.
  if (!AskSignature(args.size())) return false;
  if (FSections.IsInstaller) FView.SetInstallerMode(GetLang(miInstallerMode));
  if (!FSections.Question.empty() && !FView.AskYesNo(FSections.Question, GetLang(miQuestionTitle)))
    return false;
  FCommandLine = TStubCommandLine::Parse(args);
  FCommandLine.EnsureTargetFolder();
  FValidCommandLine = FCommandLine.IsComplete(FSections.IsInstaller);
  // A folder from the command line replaces the proposed one set at the top.
  if (!FCommandLine.DirectTargetDir.empty()) SetTargetFolder(FCommandLine.DirectTargetDir);
  // Must be set before CollectStartArguments, which reads it to leave the viewer's own file out of
  // the reply list.
  FIsDropedReply = IsViewerFileArgument(args);
  if (!FValidCommandLine) CollectStartArguments(args);
  return true;
}

// Appended data is checked as a signature; an ordinary package started with arguments
// skips the check. An intact signature names its signer and asks whether to trust them
// (No ends the program); anything else warns, then the package opens as usual.
bool Tfmmain::AskSignature(size_t argCount) {
  if (FSections.EndPart <= 0 || (FSections.IsPro && argCount > 0)) return true;
  const TSignatureCheck check = FPackage.CheckSignature();
  if (!check.Intact()) {
    WarnUnverifiedSignature(check.Reason);
    return true;
  }
  std::string signer = check.Signer;
  if (check.State == TSignatureState::ssUntrusted) signer += "\n" + std::string(kUntrustedSigner);
  return FView.AskYesNo(GetLang(miSignedPackage) + "\n\n" + signer + "\n\n" + GetLang(miTrustCertificate),
                        GetLang(miQuestionTitle));
}

void Tfmmain::WarnUnverifiedSignature(const std::string& reason) {
  FView.ShowBox(GetLang(miSignatureInvalid) + "\n\n" + reason, GetLang(miWarningTitle), TBoxKind::bkWarning);
}

// The text is kept as given; ResolveTargetFolder makes a path of it only when a package is opened.
void Tfmmain::SetTargetFolder(const std::string& folder) {
  FFileTargetPath = folder;
  FView.SetTargetFolder(folder);
}

// False means the command line does not carry enough and nothing was done. True only says that the
// attempt was made; its outcome is in FExitCode.
bool Tfmmain::RunUnattended() {
  if (!FValidCommandLine) return false;
  // Set before OpenPackage, because WorkAside, Extract and ShowMessageOrFinish all behave
  // differently without a window.
  FUnattended = true;
  const bool opened = OpenPackage(FCommandLine.DirectPassword);
  // ShowMessageOrFinish may already have run an installer's start file; FStarted keeps it from
  // running twice.
  if (opened && !FStarted) {
    if (FCommandLine.DoExecute && !FExecute.empty()) FStarted = FDesktop.RunExtractedFile(FExecute);
    else if (FCommandLine.DoOpen && !FPath.empty()) FDesktop.ShowFolder(FPath);
  }
  FView.Close();
  return true;
}

void Tfmmain::OKClick(std::string_view typedPassword) {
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
  // A flag left from an earlier cancel would stop the new search at its first check.
  FbCancel = false;
  // The folder opens by itself only if there is no start file and something was extracted; a start
  // file waits for the next OK.
  if (OpenPackage(typedPassword) && FbShowExplorer && FExecute.empty() && !FPath.empty() &&
      FExtractedSize > 0)
    FDesktop.ShowFolder(FPath);
}

void Tfmmain::CancelClick() {
  // While work runs, cancel only raises the flag; the window stays until the work has noticed it.
  if (FBusy) {
    FbCancel = true;
    return;
  }
  FView.Close();
}

// The first that applies wins: a reply is shown in its folder, else the start file runs, else the
// folder opens. The window closes in each case.
void Tfmmain::ShowFilesAndClose() {
  if (!FReplyFileName.empty()) FDesktop.ShowItem(FReplyFileName);
  else if (!FExecute.empty()) FDesktop.RunExtractedFile(FExecute);
  else if (!FPath.empty() && FExtractedSize > 0) FDesktop.ShowFolder(FPath);
  FView.Close();
}

bool Tfmmain::OpenPackage(std::string_view typedPassword) {
  FBusy = true;
  FView.SetBusy(true);
  std::optional<TSecretBytes> key;
  const TKeySearch search = SearchKey(typedPassword, key);
  // RefusePassword ends the action itself, so this way out needs no EndAction.
  if (search == TKeySearch::ksWrongPassword || search == TKeySearch::ksNoTable) {
    RefusePassword(search);
    return false;
  }
  if (search == TKeySearch::ksCancelled) {
    // Neither a wrong password nor an opening: the recipient may simply try again.
    FView.SetStatus({});
    EndAction();
    return false;
  }
  // A search that threw left key empty: extraction is skipped and the error box below appears,
  // without counting as a wrong guess.
  bool failed = search == TKeySearch::ksFailed;
  FbValidPasswordFound = !failed;
  if (key) {
    try {
      // An installer ignores the chosen target and gets a new folder of its own.
      Extract(*key, FSections.IsInstaller ? MakeInstallerFolder() : ResolveTargetFolder());
      ShowMessageOrFinish(*key);
      FExitCode = FbCancel ? 1 : 0;
    } catch (const std::exception&) {
      // Failures in preparing the folder, extracting and decrypting the message all end in the
      // same error box and exit code 1.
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
  // The progress events put the percentage into the title, so the normal one is restored here.
  FView.SetTitle(GetLang(miWindowTitle));
  EndAction();
  return FbValidPasswordFound && !failed;
}

// The master key the password opens. The search runs off the window's thread; cancel
// stops it after the entry being tried.
Tfmmain::TKeySearch Tfmmain::SearchKey(std::string_view typedPassword, std::optional<TSecretBytes>& key) {
  if (!FSections.HasKeyTable) return TKeySearch::ksNoTable;
  const TSecretString password = StubPassword(typedPassword);
  try {
    // The lambda fills key and uses password by reference, so this relies on Run coming back only
    // when the work is over, with its exceptions passed on to the handlers below.
    FWork.Run(
        [&] {
          key = FPackage.FindMasterKey(password, [this] {
            if (FbCancel) throw TSearchCancelled();
          });
        },
        WorkAside());
  } catch (const TSearchCancelled&) {
    return TKeySearch::ksCancelled;
  } catch (const std::exception&) {
    return TKeySearch::ksFailed;
  }
  return key ? TKeySearch::ksFound : TKeySearch::ksWrongPassword;
}

// A table without entries to try refuses every password alike, so it is no wrong guess:
// no warning beep and no count towards the third.
void Tfmmain::RefusePassword(TKeySearch search) {
  const bool wrong = search == TKeySearch::ksWrongPassword;
  if (wrong) FView.Beep(true);
  FView.ShowBox(GetLang(miWrongPassword), GetLang(miWindowTitle), TBoxKind::bkWarning);
  FExitCode = 1;
  EndAction();
  // Counts before comparing: the guesses that make 1 and 2 leave the window open, the one that
  // makes 3 closes it.
  if (wrong && ++FErrorCounter > 2) FView.Close();
}

// Each way out of OpenPackage and MakeReply has to pass here; with FBusy left set, OKClick and
// ImportKey would ignore the user.
void Tfmmain::EndAction() {
  FView.SetBusy(false);
  FBusy = false;
}

std::filesystem::path Tfmmain::ResolveTargetFolder() const {
  const std::string text(Trim(FFileTargetPath));
  // Both "." and ".." stand for the current folder here; ".." does not go up to the parent.
  const std::filesystem::path folder =
      text == "." || text == ".." ? std::filesystem::current_path() : PathFromUtf8(text);
  // An empty path would make the extracted names relative to the current folder, so it is refused.
  if (folder.empty()) throw EPaktonError("No target folder");
  std::filesystem::create_directories(folder);
  return folder;
}

void Tfmmain::Extract(std::span<const uint8_t> key, const std::filesystem::path& folder) {
  if (!FUnattended) FView.ShowProgress(true);
  // Set before the work, while start file and size follow after it: if extraction throws, FPath
  // already names the new folder and the other two keep their former values.
  FPath = folder;
  // Called on the work's thread: the window shows it on its own.
  const auto show = [this](std::function<void()> action) {
    if (!FUnattended) FWork.Show(std::move(action));
  };
  const TStubExtractEvents events{
      .OnDecryptStart =
          [this, show](const std::string& name) {
            // The name is captured by value, since the window may run the action after the
            // callback's reference has gone.
            show([this, name] {
              FView.SetStatus(name.empty() ? GetLang(miInitialising) : WithFileName(GetLang(miDecrypting), name));
            });
          },
      .OnInflateStart =
          [this, show](const std::string& name) {
            show([this, name] { FView.SetStatus(WithFileName(GetLang(miUnpacking), name)); });
          },
      .OnProgress =
          [this, show](int percent) {
            percent = std::clamp(percent, 0, 100);
            show([this, percent] {
              FView.SetProgress(percent);
              FView.SetTitle(std::to_string(percent) + " %");
            });
          },
      .IsCancelled = [this] { return FbCancel.load(); }};
  TStubExtractResult result;
  FWork.Run([&] { result = FPackage.ExtractRecords(key, folder, events); }, WorkAside());
  FExecute = result.StartFile;
  FExtractedSize = result.ExtractedSize;
  ReportRenamedFiles(result.Renamed);
}

// Never silently: the list goes beside the files (under a name no extracted file has) and,
// with a window, into a box.
void Tfmmain::ReportRenamedFiles(const std::vector<TRenamedFile>& renamed) {
  if (renamed.empty()) return;
  std::string list;
  for (const auto& file : renamed) list += file.StoredName + "  ->  " + file.WrittenName + "\r\n";
  std::filesystem::path listFile = FPath / PathFromUtf8(std::string(kRenamedListName) + ".txt");
  // Tries the plain name first, then "(2)", "(3)" and so on until one is free, so an extracted
  // file is not overwritten.
  for (int n = 2; std::filesystem::exists(listFile); ++n)
    listFile = FPath / PathFromUtf8(std::string(kRenamedListName) + " (" + std::to_string(n) + ").txt");
  try {
    WriteWholeFile(listFile, std::string(kRenamedHeading) + "\r\n\r\n" + list);
  } catch (const EFileError&) {
    // the box still tells
  }
  if (!FUnattended)
    FView.ShowBox(std::string(kRenamedHeading) + "\n\n" + list, GetLang(miWindowTitle), TBoxKind::bkInformation);
}

void Tfmmain::ShowMessageOrFinish(std::span<const uint8_t> key) {
  // A message is decrypted only if there is a window to show it in and nobody has cancelled.
  const bool showMessage = !FbCancel && !FUnattended && FSections.HasEncryptedMessage;
  std::string message;
  if (showMessage) message = FPackage.DecryptMessage(key);
  FView.Beep(false);
  // Done before the cancel check, so that after a cancelled extraction OK still leads to what was
  // written.
  FOKMeaning = TOKMeaning::okShowFiles;
  FView.SetOKButton(GetLang(miShowFilesCaption), GetLang(miHintExplorer));
  if (FbCancel) return;
  // A message comes before an installer's automatic start: the start file then waits until OK
  // reaches ShowFilesAndClose.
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
  // Takes the first parent that is a folder and lets programs run. A failed creation is not thrown
  // but shows in the is_directory test, and the next parent is tried.
  for (const auto& parent : {TempFolder(), RuntimeFolder(), UserCacheFolder()}) {
    std::error_code error;
    if (parent.empty()) continue;
    std::filesystem::create_directories(parent, error);
    if (std::filesystem::is_directory(parent, error) && !IsNoExecMount(parent))
      return MakePrivateFolder("SDF", parent);
  }
  // No candidate was usable, so the choice of parent is left to MakePrivateFolder.
  return MakePrivateFolder("SDF");
}

}  // namespace pakton
