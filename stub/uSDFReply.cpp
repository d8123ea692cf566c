// Tfmmain's replies, mail hand-off and key import.

#include <algorithm>
#include <system_error>

#include "StubReply.h"
#include "passwords/PasswordLists.h"
#include "passwords/PasswordText.h"
#include "package/PackageReader.h"
#include "platform/PathText.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "archives/Archives.h"
#include "uSDFMain.h"

namespace pakton {

namespace {

// Compares the exact text, so two spellings of one path count as different files unless the caller
// has normalised them.
bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Uses the file_size form that reports through an error code, so a file that vanished since it was
// listed does not throw here.
int64_t TotalSize(const std::vector<std::string>& files) {
  int64_t total = 0;
  for (const auto& file : files) {
    std::error_code error;
    const auto size = std::filesystem::file_size(PathFromUtf8(file), error);
    if (!error) total += static_cast<int64_t>(size);  // a file that cannot be examined counts 0
  }
  return total;
}

// A key file's whole text; a file that cannot be read counts as empty.
std::string KeyFileText(const std::filesystem::path& file) {
  try {
    return ReadTextFile(file);
  } catch (const std::exception&) {
    return {};
  }
}

// Wraps the reply program into a ZIP of the same name; the archive replaces it when valid.
std::filesystem::path PackIntoZip(const std::filesystem::path& program) {
  std::filesystem::path archive = program;
  archive.replace_extension(".zip");
  try {
    // A failed write is not handled here; the validity test below decides for failed and finished
    // archives alike.
    WriteZipArchive(archive, program);
  } catch (const EPaktonError&) {
  }
  std::error_code ignored;
  if (!IsValidZipArchive(archive)) {
    // Clears away a partial archive and keeps the program as the reply, so the caller gets a path
    // in either case.
    std::filesystem::remove(archive, ignored);
    return program;
  }
  // The program goes only after the archive has proved valid; before that it is the only copy of
  // the reply.
  std::filesystem::remove(program, ignored);
  return archive;
}

}  // namespace

void Tfmmain::CollectStartArguments(const std::vector<std::string>& args) {
  // When the first argument is the file the viewer is to read, the arguments are no attachments
  // for a reply.
  if (!FSections.IsPro || args.empty() || FIsDropedReply) return;
  for (const auto& arg : args) {
    std::error_code error;
    const std::filesystem::path path = PathFromUtf8(arg);
    // Switches, folders and paths that do not exist fail this test and are passed over without a
    // message.
    if (!std::filesystem::is_regular_file(path, error)) continue;
    // Absolute and normalised, so "a.txt" and "./a.txt" make one entry, and a later change of the
    // current folder does no harm.
    const std::string file = PathToUtf8(std::filesystem::absolute(path).lexically_normal());
    if (!Contains(FResponseList, file)) FResponseList.push_back(file);
  }
  if (!FResponseList.empty()) EnterReplyMode();
}

void Tfmmain::CollectReplyFiles(const std::vector<std::string>& dropped) {
  if (!AcceptsDroppedFiles()) return;
  std::vector<std::string> files;
  for (const auto& file : dropped) {
    // Duplicates are looked for within this drop only, because the former list is replaced as a
    // whole. Dropping a, b, a keeps a and b and beeps once.
    if (IsPackageFile(PathFromUtf8(file)) || Contains(files, file)) {
      FView.Beep(true);
      continue;
    }
    files.push_back(file);
  }
  // A drop of refused files alone keeps the list that was there.
  if (files.empty()) return;
  FResponseList = std::move(files);
  EnterReplyMode();
  std::string text = GetLang(miReplyTitle) + "\n";
  for (const auto& file : FResponseList) text += file + "\n";
  FView.ShowBox(text, kReplyBoxCaption, TBoxKind::bkInformation);
}

// From here on OKClick goes to ReplyOKClick instead of opening the package. The hint bubble points
// at the password while that is empty, otherwise at OK.
void Tfmmain::EnterReplyMode() {
  FOKMeaning = TOKMeaning::okReply;
  FView.SetOKButton(GetLang(miReplyCaption), GetLang(miHintOKReply));
  FView.ShowReplyMode(GetLang(miReplyTitle), GetLang(miHintPasswordReply));
  if (!FbNoAutoHelp)
    FView.ShowHintBubble(FView.PasswordText().empty() ? THintAnchor::haPassword : THintAnchor::haOK);
}

void Tfmmain::ReplyOKClick(std::string_view typedPassword) {
  FView.ShowProgress(true);
  // Checked before the password, so nobody types one for a reply that cannot be made. A total of
  // exactly kMaxReplySize still passes. Each early return has to hide the progress display again.
  if (TotalSize(FResponseList) > kMaxReplySize) {
    FView.ShowProgress(false);
    FView.ShowBox(kReplyTooLarge, kReplyBoxCaption, TBoxKind::bkError);
    return;
  }
  if (Trim(typedPassword).empty()) {
    FView.ShowProgress(false);
    FView.ShowBox(GetLang(miNoPassword), GetLang(miWindowTitle), TBoxKind::bkWarning);
    FView.FocusPassword();
    return;
  }
  FView.SetStatus(GetLang(miCreatingReply));
  FbCancel = false;
  // Success counts more than the cancel flag: a reply finished despite a late cancel is still
  // handed to FinishReply.
  const bool made = MakeReply(typedPassword);
  FView.ShowProgress(false);
  // A search the recipient cancelled is no failure; the reply can be asked for again.
  if (made || !FbCancel) FinishReply(made);
  else FView.SetStatus({});
}

// Finds the key as OpenPackage does, but writes a reply with it instead of extracting. The caller
// shows the failure box for anything but a cancel.
bool Tfmmain::MakeReply(std::string_view typedPassword) {
  FBusy = true;
  FView.SetBusy(true);
  std::optional<TSecretBytes> key;
  const TKeySearch search = SearchKey(typedPassword, key);
  // Unlike RefusePassword, this neither beeps nor adds to FErrorCounter, so it does not close the
  // window.
  if (search == TKeySearch::ksWrongPassword || search == TKeySearch::ksNoTable)
    FView.ShowBox(GetLang(miWrongPassword), GetLang(miWindowTitle), TBoxKind::bkWarning);
  bool made = false;
  // Only a successful search fills key; after a wrong password, a cancel or a failed search made
  // stays false.
  if (key) {
    FbValidPasswordFound = true;
    try {
      WriteReply(*key, ReplyForm());
      made = true;
    } catch (const std::exception&) {
      made = false;
    }
  }
  // Replaces the code of an earlier action: a reply made after a wrong guess ends with 0.
  FExitCode = made ? 0 : 1;
  EndAction();
  return made;
}

// ZIP (holding a program) when message 46 asks for it, unless this is the viewer reading a
// viewer-required file: its answer must open in the viewer too.
TReplyForm Tfmmain::ReplyForm() const {
  const bool zip = SameTextAscii(GetLang(miReplyArchive), "zip");
  return zip && !FIsDropedReply ? TReplyForm::rfProgram : TReplyForm::rfViewerRequired;
}

void Tfmmain::WriteReply(std::span<const uint8_t> key, TReplyForm form) {
  const bool zip = form == TReplyForm::rfProgram;
  // The name is asked for with the ending the finished reply will have. For a ZIP the program is
  // first written as .exe beside it: "x.zip" becomes "x.exe", and FinishReply packs that into
  // "x.zip".
  std::filesystem::path target = NextReplyFileName(FPackage.FileName(), zip ? ".zip" : ".qlvp");
  if (zip) target.replace_extension(".exe");
  std::vector<std::filesystem::path> files;
  for (const auto& file : FResponseList) files.push_back(PathFromUtf8(file));
  // Called on the work's thread: the window shows it on its own.
  const TReplyEvents events{
      .OnReplyFile =
          [this](int index, int count, const std::filesystem::path& file) {
            // The text, such as "2 / 5 - a.txt", is put together at once on the work's thread, so
            // the action shown later does not touch the file reference.
            FWork.Show([this, text = std::to_string(index) + " / " + std::to_string(count) + " - " +
                                     PathToUtf8(file.filename())] { FView.SetStatus(text); });
          },
      .OnFileCompress = [this](int percent) { FWork.Show([this, percent] { FView.SetProgress(percent); }); }};
  FWork.Run([&] { FPackage.MakeReply(key, files, target, form, events); }, WorkAside());
  // Reached only if the work did not throw. ShowFilesAndClose takes a name here as the sign that
  // there is a reply to show.
  FReplyFileName = target;
}

void Tfmmain::FinishReply(bool made) {
  // FOKMeaning stays okReply, so the next OK tries the reply again.
  if (!made) {
    FView.SetStatus(GetLang(miReplyFailed));
    FView.ShowBox(GetLang(miReplyFailed), kReplyBoxCaption, TBoxKind::bkError);
    return;
  }
  // Has to give the same answer as in MakeReply; neither the message text nor FIsDropedReply is
  // changed in between.
  if (ReplyForm() == TReplyForm::rfProgram) FReplyFileName = PackIntoZip(FReplyFileName);
  // Must come before the question: on a Yes, OKClick follows this meaning to ShowFilesAndClose,
  // which shows the reply in its folder.
  FOKMeaning = TOKMeaning::okShowFiles;
  FView.SetOKButton(GetLang(miShowFilesCaption), GetLang(miHintExplorer));
  FView.SetStatus(GetLang(miReplyCreated));
  const std::string question = GetLang(miReplyShowLocation);
  if (!question.empty() && FView.AskYesNo(question + "\n" + PathToUtf8(FReplyFileName), kReplyBoxCaption))
    OKClick({});
  if (!FbNoAutoHelp) FView.ShowHintBubble(THintAnchor::haOK);
  FView.SetCancelButton(GetLang(miQuitCaption), {});
  const std::string recipients = MailSettingOrEmpty(GetLang(miReplyMailAddress));
  const std::string subject = MailSettingOrEmpty(GetLang(miReplyMailSubject));
  // One of the two settings is enough for a draft; with both empty no mail is started.
  if (!recipients.empty() || !subject.empty()) SendReply(FReplyFileName, recipients, subject);
}

void Tfmmain::SendReply(const std::filesystem::path& reply, const std::string& recipients,
                        const std::string& subject) {
  const TMailDraft draft{
      .To = SplitRecipients(recipients), .Subject = ReplySubject(subject, reply), .Attachments = {reply}};
  // An unset ComposeMail is treated like one that reached no mail client.
  if (!FDesktop.ComposeMail || !FDesktop.ComposeMail(draft))
    FView.ShowBox(GetLang(miNoMailClient), kReplyBoxCaption, TBoxKind::bkError);
}

void Tfmmain::ImportKey() {
  if (FBusy) return;
  TMarkedText found = ExtractMarked(FView.ClipboardText());
  // The clipboard comes first; the file dialogue opens only if no key was found there, and closing
  // it without a choice ends quietly.
  if (found.Key.empty()) {
    const auto file = FView.ChooseKeyFile(GetLang(miKeyFileDialogTitle), GetLang(miKeyFileDialogFilter));
    if (!file) return;
    found = ExtractMarked(KeyFileText(*file));
  }
  if (found.Key.empty()) {
    FView.ShowBox(GetLang(miNoKeyData), GetLang(miWindowTitle), TBoxKind::bkWarning);
    return;
  }
  // The key is only put into the password field; opening still needs an OK.
  FView.SetPassword(found.Key);
  // A web-controlled package needs the identity as well before OK makes sense.
  if (!FSections.IsPHP || !found.Uid.empty()) FView.FocusOK();
}

}  // namespace pakton
