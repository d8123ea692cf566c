/*
 * Drives the controller through its public calls, as a recipient's clicks would, and checks what
 * it shows, opens and writes. The view, the package and the desktop are replaced by recorders,
 * while files and folders are real ones in a temporary folder. A test sets up Sections, Messages
 * and the fakes, calls Make, then Startup, then OKClick or RunUnattended. Afterwards it reads the
 * view's log, the desktop's calls and the exit code. Tests that set View.Aside let the work run on
 * another thread and use OnAwaitEvents to act in the middle of it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "TestSupport.h"
#include "ThreadStartLimit.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "uSDFMain.h"

namespace pakton {
namespace {

// Records what the controller shows, one line per call, and whether any call came from
// another thread than the one the view belongs to.
class TRecordingView : public TStubView {
public:
  std::vector<std::string> Log;
  bool Answer = true;
  bool Closed = false;
  std::string Password;
  std::string Clipboard;
  std::optional<std::filesystem::path> KeyFile;
  bool Aside = false;                   // long work runs on a thread of its own
  std::function<void()> OnAwaitEvents;  // what the recipient does while it runs
  // Taken when the view is made; assigning a fresh view with "View = {}" takes it anew and also
  // resets Aside, Answer and the hook, so tests set those after the assignment.
  std::thread::id Owner = std::this_thread::get_id();
  bool CalledFromElsewhere = false;

  void Record(const std::string& line) {
    if (std::this_thread::get_id() != Owner) CalledFromElsewhere = true;
    Log.push_back(line);
  }
  bool Has(const std::string& line) const {
    return std::find(Log.begin(), Log.end(), line) != Log.end();
  }
  void ShowBox(const std::string& text, const std::string& caption, TBoxKind) override {
    Record("box " + caption + ": " + text);
  }
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    Record("ask " + caption + ": " + text);
    return Answer;
  }
  void Beep(bool warning) override { Record(warning ? "warning beep" : "beep"); }
  void SetTitle(const std::string& title) override { Record("title " + title); }
  void SetStatus(const std::string& text) override { Record("status " + text); }
  void ShowProgress(bool visible) override { Record(visible ? "progress on" : "progress off"); }
  void SetProgress(int percent) override { Record("progress " + std::to_string(percent)); }
  // Not recorded, so logs that are compared line by line do not have to list changes of the busy
  // state.
  void SetBusy(bool) override {}
  void SetTargetFolder(const std::string& folder) override { Record("target " + folder); }
  void SetInstallerMode(const std::string& caption) override { Record("installer " + caption); }
  void SetOKButton(const std::string& caption, const std::string& hint) override {
    Record("ok " + caption + "|" + hint);
  }
  void SetCancelButton(const std::string& caption, const std::string& hint) override {
    Record("cancel " + caption + "|" + hint);
  }
  void ShowMessageView(const std::string& rtf, const std::string& heading) override {
    Record("message " + heading + ": " + rtf);
  }
  void FocusPassword() override { Record("focus password"); }
  void ShowReplyMode(const std::string& caption, const std::string& hint) override {
    Record("reply " + caption + "|" + hint);
  }
  void ShowHintBubble(THintAnchor anchor) override {
    Record(anchor == THintAnchor::haOK ? "bubble ok" : "bubble password");
  }
  std::string PasswordText() const override { return Password; }
  // Recorded but not stored: PasswordText goes on returning what the test put into Password.
  void SetPassword(const std::string& password) override { Record("password " + password); }
  void FocusOK() override { Record("focus ok"); }
  std::string ClipboardText() override { return Clipboard; }
  std::optional<std::filesystem::path> ChooseKeyFile(const std::string& title, const std::string& filter) override {
    Record("choose " + title + "|" + filter);
    return KeyFile;
  }
  bool RunsWorkAside() const override { return Aside; }
  // Called while work runs aside. The hook acts on the thread that waits, as a click would, and
  // the short sleep keeps the waiting from using up the processor.
  void AwaitEvents() override {
    if (OnAwaitEvents) OnAwaitEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Nothing to do, because AwaitEvents comes back by itself after about a millisecond.
  void WakeUp() override {}
  void Close() override { Closed = true; }
};

// A package that "richtig" opens; its one file is written for real.
class TFakePackage : public TStubPackage {
public:
  bool WithStartFile = false;
  bool Damaged = false;
  int Entries = 1;           // key-table entries every search tries
  bool AwaitCancel = false;  // the extraction goes on until it is cancelled
  std::string Message;
  std::vector<std::string> Passwords;
  // Atomic because the searching thread counts while a hook on the view's thread reads. It is not
  // reset between searches, so it keeps growing over a whole test.
  std::atomic<int> Tried{0};
  std::thread::id SearchThread, ExtractThread, ReplyThread;

  std::optional<TSecretBytes> FindMasterKey(std::string_view password,
                                            const std::function<void()>& between) override {
    SearchThread = std::this_thread::get_id();
    Passwords.emplace_back(password);
    // The callback returns nothing, so a search can be left early just by an exception thrown from
    // it; Tried then tells how far the search got.
    for (int entry = 0; entry < Entries; ++entry) {
      ++Tried;
      between();
      // Large tables are slowed down to give the other thread time to cancel. With 20000 entries a
      // full search takes at least 20 seconds, so a cancel that works stops it long before the
      // end.
      if (Entries > 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (password != "richtig") return std::nullopt;
    return TSecretBytes(100, 7);
  }
  TStubExtractResult ExtractRecords(std::span<const uint8_t>, const std::filesystem::path& folder,
                                    const TStubExtractEvents& events) override {
    ExtractThread = std::this_thread::get_id();
    // The wait has an upper bound, so a cancel that never arrives makes the test fail after a
    // while instead of hanging it.
    for (int wait = 0; AwaitCancel && wait < 20000 && !events.IsCancelled(); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    events.OnDecryptStart("a.txt");
    events.OnProgress(50);
    events.OnInflateStart("a.txt");
    // Thrown after the progress events and before the file is written: the controller has already
    // shown progress when the error reaches it.
    if (Damaged) throw EPaktonError("damaged");
    WriteWholeFile(folder / "a.txt", "inhalt");
    TStubExtractResult result{.ExtractedSize = 16};
    if (WithStartFile) result.StartFile = folder / "a.txt";
    // Read at the very end, so a cancelled run reports itself as cancelled although its file has
    // been written.
    result.Cancelled = events.IsCancelled();
    return result;
  }
  std::string DecryptMessage(std::span<const uint8_t>) override { return Message; }

  // Replies: the package file lies in a test folder; a reply lists its files and form.
  std::filesystem::path File;
  std::vector<std::string> Replies;
  TSignatureCheck Signature{.State = TSignatureState::ssInvalid, .Reason = "Keine gültige Signatur gefunden"};
  TSignatureCheck CheckSignature() override { return Signature; }
  std::filesystem::path FileName() const override { return File; }
  TReplyResult MakeReply(std::span<const uint8_t>, const std::vector<std::filesystem::path>& files,
                         const std::filesystem::path& target, TReplyForm form, const TReplyEvents& events) override {
    ReplyThread = std::this_thread::get_id();
    // The contents name the form and then the files in order, as in "program a.txt b.txt", so a
    // test can read from the written file what the controller asked for.
    std::string contents = form == TReplyForm::rfProgram ? "program" : "viewer";
    for (size_t i = 0; i < files.size(); ++i) {
      events.OnReplyFile(static_cast<int>(i + 1), static_cast<int>(files.size()), files[i]);
      contents.append(" ").append(files[i].filename().string());
    }
    WriteWholeFile(target, contents);
    Replies.push_back(target.filename().string());
    return {.FilesWritten = static_cast<int>(files.size())};
  }
};

struct TDesktopCalls {
  std::vector<std::string> Calls;
  // The callbacks hold a pointer to this object, which therefore has to outlive each controller
  // that received them; as a member of the fixture it does.
  TStubDesktop Desktop() {
    return {.RunExtractedFile =
                [this](const std::filesystem::path& f) {
                  Calls.push_back("run " + f.filename().string());
                  return true;
                },
            .ShowFolder =
                [this](const std::filesystem::path& f) {
                  Calls.push_back("show " + f.string());
                  return true;
                },
            .ShowItem =
                [this](const std::filesystem::path& f) {
                  Calls.push_back("select " + f.string());
                  return true;
                },
            .ComposeMail =
                [this](const TMailDraft& draft) {
                  std::string call = "mail " + draft.Subject + " to";
                  // Each recipient brings its own blank, so a mail without recipients reads "...
                  // to with ..." in the record.
                  for (const auto& to : draft.To) call += " " + to;
                  for (const auto& file : draft.Attachments) call += " with " + file.string();
                  Calls.push_back(call);
                  // Looked up when the mail is composed, so a test may switch the mail client off
                  // at any point before that.
                  return MailClient;
                }};
  }
  bool MailClient = true;
};

class StubController : public ::testing::Test {
protected:
  TRecordingView View;
  TFakePackage Package;
  TPackageSections Sections{.IsPro = true};
  TDesktopCalls Desktop;
  test::TTempDir Dir;

  std::map<int, std::string> Messages;  // overrides of the "M<index>" texts

  // Tests change Sections before calling this. Texts come back as "M" and their index, so "box M0:
  // M9" means caption 0 and text 9, unless Messages holds an override. The controller refers to
  // the fixture's objects and must not outlive them.
  Tfmmain Make() {
    return Tfmmain(
        View, Package, Sections,
        [this](int i) { return Messages.contains(i) ? Messages[i] : "M" + std::to_string(i); },
        Desktop.Desktop());
  }
};

TEST_F(StubController, EmptyPasswordAsksForOne) {
  auto form = Make();
  // Blanks alone count as an empty password: the recipient is asked again and no search starts.
  form.OKClick("   ");
  EXPECT_TRUE(View.Has("box M0: M20"));
  EXPECT_TRUE(View.Has("focus password"));
  EXPECT_TRUE(Package.Passwords.empty());
}

TEST_F(StubController, ThirdWrongPasswordCloses) {
  auto form = Make();
  ASSERT_TRUE(form.Startup({}, (Dir / "out").string()));
  // The check at the top of the loop runs before the try, so the view must still be open after two
  // wrong passwords and closed after the third.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FALSE(View.Closed) << i;
    form.OKClick("falsch");
    EXPECT_EQ(form.ErrorCounter(), i);
  }
  EXPECT_TRUE(View.Closed);
  EXPECT_EQ(std::count(View.Log.begin(), View.Log.end(), "box M0: M9"), 3);
  EXPECT_EQ(std::count(View.Log.begin(), View.Log.end(), "warning beep"), 3);
}

TEST_F(StubController, RightPasswordAfterTwoWrongExtracts) {
  auto form = Make();
  // Neither folder exists yet; the extraction has to create the whole path.
  ASSERT_TRUE(form.Startup({}, (Dir / "new/folder").string()));
  form.OKClick("falsch");
  form.OKClick("falsch");
  form.OKClick("  ric-h-tig ");  // blanks and dashes are not part of the password
  EXPECT_EQ(Package.Passwords.back(), "richtig");
  EXPECT_FALSE(View.Closed);
  EXPECT_EQ(ReadWholeFile(Dir / "new/folder/a.txt"), "inhalt");
  EXPECT_TRUE(form.IsOpened());
  EXPECT_TRUE(View.Has("status M15"));
  EXPECT_TRUE(View.Has("status M11 a.txt"));
  EXPECT_TRUE(View.Has("status M18 a.txt"));
  EXPECT_TRUE(View.Has("status M17"));
  // During the work the title shows the percentage the package reported; the last log line below
  // proves that the plain title comes back.
  EXPECT_TRUE(View.Has("title 50 %"));
  EXPECT_TRUE(View.Has("ok M23|M34"));
  EXPECT_TRUE(View.Has("cancel M43|"));
  EXPECT_EQ(View.Log.back(), "title M0");

  form.OKClick("");  // now "show files"
  EXPECT_EQ(Desktop.Calls, std::vector<std::string>{"show " + (Dir / "new/folder").string()});
  EXPECT_TRUE(View.Closed);
}

// The file name never runs into the message; a message that ends in a blank gets no second.
TEST_F(StubController, ProgressMessagesAndFileNamesStayApart) {
  Messages[11] = "Entschlüssle: ";
  auto form = Make();
  form.Startup({}, (Dir / "out").string());
  form.OKClick("richtig");
  // The override ends in a blank and is joined as it is, while "M18" ends in none and gets one
  // before the file name.
  EXPECT_TRUE(View.Has("status Entschlüssle: a.txt"));
  EXPECT_TRUE(View.Has("status M18 a.txt"));
}

TEST_F(StubController, DotTargetIsTheWorkingFolder) {
  const auto saved = std::filesystem::current_path();
  // The working folder belongs to the whole process, so it is put back as soon as the extraction
  // is done, before anything is checked.
  std::filesystem::current_path(Dir.Path());
  auto form = Make();
  form.Startup({}, ".");
  form.OKClick("richtig");
  std::filesystem::current_path(saved);
  EXPECT_TRUE(std::filesystem::exists(Dir / "a.txt"));
}

TEST_F(StubController, MessageViewThenStartFile) {
  Package.Message = "{\\rtf1 Vertraulich}";
  Package.WithStartFile = true;
  // With a message in the package the first click extracts and shows the message. The start file
  // has to wait for the second click, which is why no desktop call is expected in between.
  Sections.HasEncryptedMessage = true;
  auto form = Make();
  form.Startup({}, Dir.Path().string());
  form.OKClick("richtig");
  EXPECT_TRUE(View.Has("message M24: {\\rtf1 Vertraulich}"));
  EXPECT_TRUE(View.Has("ok |M30"));
  EXPECT_TRUE(Desktop.Calls.empty());
  form.OKClick("");
  EXPECT_EQ(Desktop.Calls, std::vector<std::string>{"run a.txt"});
}

TEST_F(StubController, InstallerRunsItsStartFileFromAPrivateFolder) {
  Sections = {.IsInstaller = true};
  Package.WithStartFile = true;
  // Sends the temporary folder of the installer into the test's own one. It has to be set before
  // the controller runs and is removed again for the tests that follow.
  setenv("TMPDIR", Dir.Path().c_str(), 1);
  auto form = Make();
  form.Startup({}, "ignored");
  EXPECT_TRUE(View.Has("installer M19"));
  form.OKClick("richtig");
  unsetenv("TMPDIR");
  EXPECT_EQ(Desktop.Calls, std::vector<std::string>{"run a.txt"});
  EXPECT_TRUE(View.Closed);
  // The proposed target plays no part for an installer: the folder lies directly below TMPDIR, and
  // nobody but its owner has any rights on it.
  EXPECT_EQ(form.ExtractedTo().parent_path(), Dir.Path());
  EXPECT_EQ(std::filesystem::status(form.ExtractedTo()).permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST_F(StubController, DamagedDataShowsTheDecryptionError) {
  Package.Damaged = true;
  auto form = Make();
  form.Startup({}, Dir.Path().string());
  form.OKClick("richtig");
  EXPECT_TRUE(View.Has("box M0: M16"));
  EXPECT_FALSE(View.Has("status M17"));  // no success text after the error
  EXPECT_EQ(form.ExitCode(), 1);
  EXPECT_FALSE(View.Closed);
}

// The search and the extraction run on a thread of their own; everything they report reaches
// the view on its own thread, in the order of a run on one thread.
TEST_F(StubController, WorkRunsAsideAndTheViewHearsOfItOnItsOwnThread) {
  View.Aside = true;
  auto form = Make();
  ASSERT_TRUE(form.Startup({}, (Dir / "out").string()));
  // A wrong password first, to see that the refusal and its count also come back from the other
  // thread.
  form.OKClick("falsch");
  EXPECT_TRUE(View.Has("box M0: M9"));
  EXPECT_EQ(form.ErrorCounter(), 1);
  form.OKClick("richtig");
  EXPECT_NE(Package.SearchThread, std::this_thread::get_id());
  EXPECT_NE(Package.ExtractThread, std::this_thread::get_id());
  EXPECT_FALSE(View.CalledFromElsewhere);
  EXPECT_EQ(ReadWholeFile(Dir / "out/a.txt"), "inhalt");
  // From the first progress line on the log is compared as a whole, so a missing, additional or
  // misplaced call shows up as well.
  const std::vector<std::string> shown(std::find(View.Log.begin(), View.Log.end(), "progress on"), View.Log.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"progress on", "status M11 a.txt", "progress 50", "title 50 %",
                                             "status M18 a.txt", "beep", "ok M23|M34", "cancel M43|",
                                             "progress off", "status M17", "title M0"}));
  EXPECT_TRUE(form.IsOpened());
  EXPECT_FALSE(form.IsBusy());
}

// Cancel while the key table is searched stops the search; it is neither a wrong password
// nor an opening, and the next try starts afresh.
TEST_F(StubController, CancelDuringTheSearchStopsIt) {
  Package.Entries = 20000;  // far more than a cancel lets it try
  View.Aside = true;
  auto form = Make();
  ASSERT_TRUE(form.Startup({}, (Dir / "out").string()));
  // Runs on the view's thread inside OKClick. Waiting for three tried entries makes sure that the
  // search is really under way when the cancel comes.
  View.OnAwaitEvents = [&] {
    if (form.IsBusy() && Package.Tried >= 3) form.CancelClick();
  };
  form.OKClick("richtig");
  EXPECT_LT(Package.Tried, Package.Entries);
  EXPECT_FALSE(View.Has("box M0: M9"));
  EXPECT_FALSE(View.Has("warning beep"));
  EXPECT_EQ(form.ErrorCounter(), 0);
  EXPECT_FALSE(form.PasswordAccepted());
  EXPECT_FALSE(form.IsOpened());
  EXPECT_FALSE(form.IsBusy());
  EXPECT_EQ(form.ExitCode(), 0);
  EXPECT_EQ(View.Log.back(), "status ");  // "please wait" no longer stands
  EXPECT_FALSE(std::filesystem::exists(Dir / "out/a.txt"));
  EXPECT_FALSE(View.Closed);

  // The hook has to go first: Tried stays above 3, so it would cancel the second search as well.
  View.OnAwaitEvents = nullptr;
  Package.Entries = 1;
  form.OKClick("richtig");
  EXPECT_TRUE(form.IsOpened());
  EXPECT_EQ(ReadWholeFile(Dir / "out/a.txt"), "inhalt");
}

TEST_F(StubController, CancelStopsBetweenRecords) {
  Package.AwaitCancel = true;
  View.Aside = true;
  auto form = Make();
  form.Startup({}, Dir.Path().string());
  // Progress appears when the extraction begins, so the cancel hits the writing of files and not
  // the search for the key.
  View.OnAwaitEvents = [&] {
    if (View.Has("progress on")) form.CancelClick();  // the files are being written
  };
  form.OKClick("richtig");
  EXPECT_FALSE(View.Closed);
  EXPECT_FALSE(View.Has("cancel M43|"));  // a cancelled run does not finish
  // The button already offers the files although the run was cancelled, while the exit code below
  // still reports a failure.
  EXPECT_TRUE(View.Has("ok M23|M34"));
  EXPECT_EQ(form.ExitCode(), 1);
}

// Without a thread for the work the recipient is told, as for any failure to open; it is
// no wrong password.
TEST_F(StubController, WorkWithoutAThreadIsAFailure) {
  for (const int threads : {0, 1}) {  // none for the search; one for it, none for the files
    SCOPED_TRACE(threads);
    View = {};
    View.Aside = true;
    auto form = Make();
    form.Startup({}, (Dir / "out").string());
    {
      // The limit holds for this block alone. Exactly one start is refused in both rounds: with 0
      // the search never runs and nothing further is tried, with 1 the search succeeds and the
      // extraction is refused.
      const test::TThreadStartLimit limit(threads);
      form.OKClick("richtig");
      EXPECT_EQ(limit.Refused(), 1);
    }
    EXPECT_TRUE(View.Has("box M0: M16"));
    EXPECT_FALSE(View.Has("box M0: M9"));
    EXPECT_EQ(form.ErrorCounter(), 0);
    EXPECT_EQ(form.ExitCode(), 1);
    EXPECT_FALSE(form.IsBusy());
    EXPECT_FALSE(std::filesystem::exists(Dir / "out/a.txt"));
  }
}

// A key table without a TABLE element opens with no password: each try says so, without
// the warning beep and without counting towards the third.
TEST_F(StubController, TableWithoutEntriesRefusesWithoutCounting) {
  Sections.HasKeyTable = false;
  auto form = Make();
  form.Startup({}, (Dir / "out").string());
  // Even the password the fake package would accept is refused, since no search takes place.
  for (int i = 0; i < 3; ++i) form.OKClick("richtig");
  EXPECT_EQ(std::count(View.Log.begin(), View.Log.end(), "box M0: M9"), 3);
  EXPECT_FALSE(View.Has("warning beep"));
  EXPECT_EQ(form.ErrorCounter(), 0);
  EXPECT_FALSE(View.Closed);
  EXPECT_FALSE(form.IsBusy());
  EXPECT_TRUE(Package.Passwords.empty());  // nothing to search

  View = {};
  // Unattended there is nobody to try again, so the same refusal closes the view and gives exit
  // code 1.
  auto unattended = Make();
  unattended.Startup({"/p", "richtig", "/t", (Dir / "u").string()}, "x");
  EXPECT_TRUE(unattended.RunUnattended());
  EXPECT_TRUE(View.Has("box M0: M9"));
  EXPECT_TRUE(View.Closed);
  EXPECT_EQ(unattended.ExitCode(), 1);
}

TEST_F(StubController, ExploreOpensTheFolderAfterExtraction) {
  auto form = Make();
  // The folder opens with the first click; without this setting it takes a second one.
  form.SetShowExplorer(true);
  form.Startup({}, Dir.Path().string());
  form.OKClick("richtig");
  EXPECT_EQ(Desktop.Calls, std::vector<std::string>{"show " + Dir.Path().string()});
}

TEST_F(StubController, UnattendedOpening) {
  struct TCase {
    std::vector<std::string> Args;
    bool Installer;
    std::vector<std::string> Calls;
    int ExitCode;
  } cases[] = {
      {{"/p", "richtig", "/t", "@"}, false, {}, 0},
      {{"/p", "richtig", "/t", "@", "/e"}, false, {}, 0},  // no start file in the package
      {{"/p", "richtig", "/t", "@", "/o"}, false, {"show @"}, 0},
      {{"/p", "falsch", "/t", "@", "/o"}, false, {}, 1},
      {{"/p", "richtig"}, true, {"run a.txt"}, 0},
      {{"/p", "richtig", "/e"}, true, {"run a.txt"}, 0},  // started once only
  };
  for (auto& c : cases) {
    // "@" in the table means the target folder below Dir; it is filled in for the arguments and
    // for the expected calls.
    for (auto& arg : c.Args)
      if (arg == "@") arg = (Dir / "t").string();
    for (auto& call : c.Calls)
      if (call == "show @") call = "show " + (Dir / "t").string();
    View = {};
    Desktop.Calls.clear();
    Sections = {.IsInstaller = c.Installer, .IsPro = !c.Installer};
    // Ordinary cases get no start file, so "/e" has nothing to run there. Installers get one and
    // run it with or without "/e", but once.
    Package.WithStartFile = c.Installer;
    auto form = Make();
    ASSERT_TRUE(form.Startup(c.Args, "proposed"));
    ASSERT_TRUE(form.ValidCommandLine());
    EXPECT_TRUE(form.RunUnattended());
    EXPECT_TRUE(View.Closed);
    EXPECT_EQ(Desktop.Calls, c.Calls) << c.Args[1];
    EXPECT_EQ(form.ExitCode(), c.ExitCode) << c.Args[1];
    // Nobody watches an unattended run, so the progress display must stay off.
    EXPECT_FALSE(View.Has("progress on"));
  }
}

TEST_F(StubController, IncompleteCommandLineWaitsForTheRecipient) {
  auto form = Make();
  // The target is missing, so the line is incomplete. RunUnattended returns false without touching
  // the password, and the recipient can go on by hand.
  form.Startup({"/p", "richtig"}, "proposed");
  EXPECT_FALSE(form.ValidCommandLine());
  EXPECT_FALSE(form.RunUnattended());
  EXPECT_TRUE(Package.Passwords.empty());
}

TEST_F(StubController, AppendedDataWarnsUnlessOrdinaryWithArguments) {
  // A non-zero EndPart means that something follows the package. The fake's default signature is
  // invalid, so its reason stands below the warning, after an empty line.
  Sections = {.IsPro = true, .EndPart = 300};
  auto form = Make();
  form.Startup({}, "x");
  EXPECT_TRUE(View.Has("box M33: M32\n\nKeine gültige Signatur gefunden"));

  View = {};
  auto withArgs = Make();
  withArgs.Startup({"reply.txt"}, "x");
  EXPECT_FALSE(View.Has("box M33: M32\n\nKeine gültige Signatur gefunden"));

  View = {};
  // For an installer the warning comes even with arguments, unlike the ordinary package above.
  Sections = {.IsInstaller = true, .EndPart = 300};
  auto installer = Make();
  installer.Startup({"/p", "x"}, "x");
  EXPECT_TRUE(View.Has("box M33: M32\n\nKeine gültige Signatur gefunden"));
}

TEST_F(StubController, IntactSignatureAsksWhetherToTrustTheSigner) {
  Sections = {.IsInstaller = true, .EndPart = 1500};
  const struct {
    TSignatureState State;
    const char* Shown;
  } cases[] = {{TSignatureState::ssTrusted, "Anna Beispiel"},
               {TSignatureState::ssUntrusted, "Anna Beispiel\n(Herausgeber nicht bestätigt)"}};
  // Each state is tried with both answers. Startup returns the answer itself, and an untrusted
  // signer gets the same question with a note added under the name.
  for (const auto& c : cases) {
    for (const bool yes : {true, false}) {
      View = {};
      View.Answer = yes;
      Package.Signature = {.State = c.State, .Signer = "Anna Beispiel"};
      EXPECT_EQ(Make().Startup({"/p", "richtig"}, "x"), yes);
      EXPECT_TRUE(View.Has("ask M22: M10\n\n" + std::string(c.Shown) + "\n\nM21"));
      EXPECT_TRUE(std::ranges::none_of(View.Log, [](const std::string& line) { return line.starts_with("box"); }));
    }
  }
  // No means no extraction, also when the command line was complete.
  EXPECT_TRUE(Package.Passwords.empty());

  // A signature that could not be examined is treated like an invalid one: a warning with its own
  // reason, no question, and the start goes on.
  View = {};
  Package.Signature = {.State = TSignatureState::ssUnverifiable, .Reason = "libcrypto fehlt"};
  EXPECT_TRUE(Make().Startup({}, "x"));
  EXPECT_TRUE(View.Has("box M33: M32\n\nlibcrypto fehlt"));
}

TEST_F(StubController, QuestionMustBeAccepted) {
  Sections.Question = "Einverstanden?";
  View.Answer = false;
  // The command line is complete, yet a "no" to the package's question still ends the start.
  EXPECT_FALSE(Make().Startup({"/p", "richtig", "/t", Dir.Path().string()}, "x"));
  EXPECT_TRUE(View.Has("ask M22: Einverstanden?"));
  View.Answer = true;
  EXPECT_TRUE(Make().Startup({}, "x"));
}

// Replies: the package file lies in Dir, reply files are real files there.
class StubReply : public StubController {
protected:
  void SetUp() override {
    // Replies are written next to the package file, so the files to send lie in a subfolder of
    // their own. "ZIP" as text 46 makes the zip form the default for these tests.
    Package.File = Dir / "Paket.exe";
    Messages[46] = "ZIP";
    A = Dir.Write("in/a.txt", "A").string();
    B = Dir.Write("in/b.txt", "B").string();
  }
  size_t Count(const std::string& line) const { return std::count(View.Log.begin(), View.Log.end(), line); }

  std::string A, B;
};

TEST_F(StubReply, StartArgumentsThatNameFilesEnterReplyMode) {
  std::filesystem::create_directory(Dir / "folder");
  auto form = Make();
  // The missing file, the second mention and the folder are dropped, and the rest keeps its order.
  form.Startup({A, (Dir / "missing.txt").string(), A, (Dir / "folder").string(), B}, "proposed");
  EXPECT_TRUE(form.IsReplyMode());
  EXPECT_EQ(form.ResponseList(), (std::vector<std::string>{A, B}));
  EXPECT_TRUE(View.Has("ok M35|M36"));
  EXPECT_TRUE(View.Has("reply M39|M37"));
  EXPECT_FALSE(View.Has("bubble password"));  // automatic hints are off

  struct Case {
    const char* What;
    TPackageSections Sections;
    std::vector<std::string> Args;
    bool Reply;
  };
  // The viewer file is never created, so its name alone decides. In the third case both "/p" and
  // "/t" have values, and the existing file after them is left alone; in the fourth the target is
  // missing, so the same file starts a reply.
  const Case cases[] = {
      {"installer", {.IsInstaller = true}, {A}, false},
      {"viewer file given first", {.IsPro = true}, {(Dir / "x.QLVP").string(), A}, false},
      {"complete command line", {.IsPro = true}, {"/p", "richtig", "/t", A + ".d", B}, false},
      {"incomplete command line", {.IsPro = true}, {"/p", "richtig", B}, true},
  };
  for (const Case& c : cases) {
    Sections = c.Sections;
    auto started = Make();
    started.Startup(c.Args, "proposed");
    EXPECT_EQ(started.IsReplyMode(), c.Reply) << c.What;
  }
}

TEST_F(StubReply, HintBubblePointsAtAnEmptyPasswordFieldElseAtOK) {
  for (const auto& [typed, bubble] : {std::pair{"", "bubble password"}, std::pair{"x", "bubble ok"}}) {
    View = {};
    View.Password = typed;
    auto form = Make();
    // Has to come before Startup, which is where the bubble is shown.
    form.SetAutoHints(true);
    form.Startup({A}, "proposed");
    EXPECT_TRUE(View.Has(bubble)) << typed;
  }
}

TEST_F(StubReply, DropRefusesPackagesAndDuplicatesWithABeep) {
  // The explicit length keeps the marker's final zero byte, which would be lost if the literal
  // were read as an ordinary C string.
  const std::string package = Dir.Write("other.exe", std::string(102400, 'p') + std::string("\x9F\xB1\x02\x00", 4)).string();
  auto form = Make();
  form.Startup({}, "proposed");
  // One beep is for the package and one for the second mention of A; the two others are accepted
  // in the order given.
  form.CollectReplyFiles({A, package, A, B});
  EXPECT_EQ(form.ResponseList(), (std::vector<std::string>{A, B}));
  EXPECT_EQ(Count("warning beep"), 2u);
  EXPECT_TRUE(View.Has("box Velmora Pakton: M39\n" + A + "\n" + B + "\n"));
  EXPECT_TRUE(form.IsReplyMode());

  // A new drop replaces the list; one of refused files alone keeps it.
  form.CollectReplyFiles({B});
  EXPECT_EQ(form.ResponseList(), std::vector<std::string>{B});
  form.CollectReplyFiles({package});
  EXPECT_EQ(form.ResponseList(), std::vector<std::string>{B});

  Sections = {.IsInstaller = true};
  auto installer = Make();
  EXPECT_FALSE(installer.AcceptsDroppedFiles());
  // Calling it in spite of the refusal has no effect, so the rule does not rest on the view alone.
  installer.CollectReplyFiles({A});
  EXPECT_TRUE(installer.ResponseList().empty());
}

TEST_F(StubReply, TotalSizeUpToOneHundredMebibytes) {
  // A sparse file: the size counts, not the blocks. A missing file counts 0.
  const auto big = Dir / "in/big.bin";
  WriteWholeFile(big, "");
  for (const auto& [size, accepted] : {std::pair{104857600, true}, std::pair{104857601, false}}) {
    // 104857600 is 100 * 1024 * 1024. The big file gets one byte less and a.txt adds it, so the
    // first round meets the limit exactly and the second exceeds it by one.
    std::filesystem::resize_file(big, static_cast<uintmax_t>(size) - 1);  // plus a.txt's one byte
    View = {};
    Package.Replies.clear();
    auto form = Make();
    form.Startup({A, big.string(), (Dir / "gone.txt").string()}, "proposed");
    form.OKClick("richtig");
    EXPECT_EQ(Package.Replies.size(), accepted ? 1u : 0u) << size;
    EXPECT_EQ(View.Has("box Velmora Pakton: Die Größe der Dateien überschreitet das Maximum (100 MB)"), !accepted)
        << size;
  }
}

TEST_F(StubReply, ZipFormHoldsExactlyTheProgram) {
  Messages[46] = "zip";  // any case
  // The second round finds the first reply in the folder and takes the next number.
  for (const char* expected : {"Reply_Paket(1).zip", "Reply_Paket(2).zip"}) {
    View = {};
    auto form = Make();
    form.Startup({A, B}, "proposed");
    form.OKClick(" rich-tig ");
    EXPECT_EQ(Package.Passwords.back(), "richtig");
    EXPECT_EQ(form.ReplyFileName(), Dir / expected);
    EXPECT_TRUE(View.Has("status 1 / 2 - a.txt"));
    EXPECT_TRUE(View.Has("status 2 / 2 - b.txt"));
    // The program is first written as a file of its own, then packed; it must not stay behind
    // beside the zip file.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(form.ReplyFileName()).replace_extension(".exe")));
  }
  EXPECT_EQ(Package.Replies, (std::vector<std::string>{"Reply_Paket(1).exe", "Reply_Paket(2).exe"}));
  // unzip with -Z1 prints the bare entry names, one to a line, and with -p the contents, so the
  // two checks cover both what is inside and what it is called.
  const auto listing = RunProcess({"unzip", "-Z1", (Dir / "Reply_Paket(1).zip").string()});
  EXPECT_EQ(listing.Out, "Reply_Paket(1).exe\n");
  const auto test = RunProcess({"unzip", "-p", (Dir / "Reply_Paket(2).zip").string()});
  EXPECT_EQ(test.Out, "program a.txt b.txt");
}

// The reply's search and writing run aside too; a cancelled search is no failed reply.
TEST_F(StubReply, WrittenAsideAndCancelledWithoutAFailure) {
  View.Aside = true;
  Package.Entries = 20000;
  auto form = Make();
  form.Startup({A, B}, "proposed");
  View.OnAwaitEvents = [&] {
    if (form.IsBusy() && Package.Tried >= 3) form.CancelClick();
  };
  form.OKClick("richtig");
  // The cancel comes early in the search, so MakeReply is never reached and no file is left over;
  // that is why the next try still gets number 1.
  EXPECT_LT(Package.Tried, Package.Entries);
  EXPECT_TRUE(Package.Replies.empty());
  EXPECT_FALSE(View.Has("box Velmora Pakton: M41"));
  EXPECT_TRUE(form.IsReplyMode());

  // As in the opening test, the hook would cancel the next search at once because Tried keeps its
  // value.
  View.OnAwaitEvents = nullptr;
  Package.Entries = 1;
  form.OKClick("richtig");
  EXPECT_EQ(Package.Replies, std::vector<std::string>{"Reply_Paket(1).exe"});
  EXPECT_NE(Package.ReplyThread, std::this_thread::get_id());
  EXPECT_FALSE(View.CalledFromElsewhere);
  EXPECT_TRUE(View.Has("status 2 / 2 - b.txt"));
  EXPECT_TRUE(View.Has("status M40"));
}

TEST_F(StubReply, ViewerRequiredFormUnlessZipIsAskedForAndPossible) {
  struct Case {
    const char* Form;
    bool ViewerArgument;
    const char* Expected;
  };
  // Numbers are counted for each extension: the second case gets (1) although a zip file with that
  // number exists, and the third gets (2) because the second left its file there. A viewer file as
  // first argument rules out the zip form even when it is asked for.
  const Case cases[] = {
      {"ZIP", false, "Reply_Paket(1).zip"},
      {"CAB", false, "Reply_Paket(1).qlvp"},
      {"ZIP", true, "Reply_Paket(2).qlvp"},
  };
  for (const Case& c : cases) {
    Messages[46] = c.Form;
    View = {};
    std::vector<std::string> args{A};
    if (c.ViewerArgument) args.insert(args.begin(), (Dir / "Paket.qlvp").string());
    auto form = Make();
    form.Startup(args, "proposed");
    if (c.ViewerArgument) form.CollectReplyFiles({A});  // arguments make no reply for a viewer file
    form.OKClick("richtig");
    EXPECT_EQ(form.ReplyFileName().filename(), c.Expected) << c.Form;
  }
  EXPECT_EQ(ReadWholeFile(Dir / "Reply_Paket(1).qlvp"), "viewer a.txt");
}

TEST_F(StubReply, SuccessOffersTheReplyThenMails) {
  // Recipients are separated by semicolons. Blanks around them are trimmed and the empty entry
  // between the two semicolons is skipped, so two remain.
  Messages[44] = " anna@example.org ;; bob@example.org";
  auto form = Make();
  form.Startup({A}, "proposed");
  form.OKClick("richtig");
  const std::string reply = (Dir / "Reply_Paket(1).zip").string();
  EXPECT_TRUE(View.Has("status M38"));
  EXPECT_TRUE(View.Has("status M40"));
  EXPECT_TRUE(View.Has("ok M23|M34"));
  EXPECT_TRUE(View.Has("ask Velmora Pakton: M42\n" + reply));
  EXPECT_TRUE(View.Has("cancel M43|"));
  // Yes showed the reply in the file manager and closed; the mail still goes out.
  EXPECT_EQ(Desktop.Calls,
            (std::vector<std::string>{"select " + reply, "mail M45[Paket(1).zip] to anna@example.org bob@example.org with " + reply}));
  EXPECT_TRUE(View.Closed);
  EXPECT_EQ(form.ExitCode(), 0);
}

TEST_F(StubReply, MailSettings) {
  struct Case {
    const char* Recipients;
    const char* Subject;
    const char* Mail;  // empty: no mail
  };
  // "no" for the recipients and "no" or "none" for the subject, in any case, switch that part off,
  // and with both off no mail is made. The whole text is compared, so an entry that merely begins
  // with "no" still counts. A recipient without a subject gets the default one, and a subject
  // without recipients gives a mail addressed to nobody.
  const Case cases[] = {
      {"no", "no", ""},
      {"NO", "None", ""},
      {"nora@example.org", "no", "mail Antwort auf [Paket(1).zip] to nora@example.org"},
      {"no", "Notiz zu ", "mail Notiz zu [Paket(1).zip] to"},
      {"", "Ihre Antwort ", "mail Ihre Antwort [Paket(1).zip] to"},
  };
  for (const Case& c : cases) {
    // An empty text 42 drops the question whether to show the reply, so the mail is the single
    // desktop call to expect.
    Messages = {{42, ""}, {44, c.Recipients}, {45, c.Subject}, {46, "ZIP"}};
    // Removing the last reply keeps the number at 1 in each round, as the expected subjects need
    // it.
    std::filesystem::remove(Dir / "Reply_Paket(1).zip");
    Desktop.Calls.clear();
    auto form = Make();
    form.Startup({A}, "proposed");
    form.OKClick("richtig");
    const std::vector<std::string> expected =
        *c.Mail ? std::vector<std::string>{std::string(c.Mail) + " with " + (Dir / "Reply_Paket(1).zip").string()}
                : std::vector<std::string>{};
    EXPECT_EQ(Desktop.Calls, expected) << c.Recipients << "|" << c.Subject;
  }

  // The texts of the last case still hold, so a mail is attempted; its failure has to be told to
  // the recipient.
  Desktop.MailClient = false;
  View = {};
  auto form = Make();
  form.Startup({A}, "proposed");
  form.OKClick("richtig");
  EXPECT_TRUE(View.Has("box Velmora Pakton: M47"));
}

TEST_F(StubReply, WrongOrEmptyPasswordKeepsTheList) {
  auto form = Make();
  form.Startup({A}, "proposed");
  form.OKClick("  ");
  EXPECT_TRUE(View.Has("box M0: M20"));
  EXPECT_TRUE(View.Has("focus password"));
  // A wrong password is reported twice, once as such and once as a failed reply. The list
  // survives, so the next try needs no new drop.
  form.OKClick("falsch");
  EXPECT_TRUE(View.Has("box M0: M9"));
  EXPECT_TRUE(View.Has("status M41"));
  EXPECT_TRUE(View.Has("box Velmora Pakton: M41"));
  EXPECT_TRUE(Package.Replies.empty());
  EXPECT_TRUE(form.IsReplyMode());
  EXPECT_EQ(form.ResponseList(), std::vector<std::string>{A});
  form.OKClick("falsch");
  form.OKClick("falsch");
  EXPECT_FALSE(View.Closed);  // no counter for replies
  form.OKClick("richtig");
  EXPECT_EQ(Package.Replies.size(), 1u);
}

TEST_F(StubReply, KeyImportFromClipboardOrKeyFile) {
  // The file begins with a UTF-8 byte order mark, which must not keep the key from being found.
  const auto keyFile = Dir.Write("key.waf", "\xEF\xBB\xBF[luk]aus-der-Datei[/luk]");
  const auto plainFile = Dir.Write("plain.txt", "kein Schlüssel");
  struct Case {
    const char* What;
    std::string Clipboard;
    std::optional<std::filesystem::path> KeyFile;
    bool Web;
    std::vector<std::string> Log;
  };
  // The marks count in any case, and blanks around the key are trimmed. A key on the clipboard is
  // taken without a dialog; otherwise a file is chosen, and one without marks or one that cannot
  // be read gives the same error box. For a web package the OK button gets the focus just when an
  // identity comes with the key.
  const Case cases[] = {
      {"clipboard", "Bitte [LuK]  secret  [/lUk] verwenden", {}, false, {"password secret", "focus ok"}},
      {"clipboard without key", "nur Text", keyFile, false,
       {"choose M27|M28", "password aus-der-Datei", "focus ok"}},
      {"dialog cancelled", "", std::nullopt, false, {"choose M27|M28"}},
      {"file without markers", "", plainFile, false, {"choose M27|M28", "box M0: M29"}},
      {"unreadable file", "", Dir / "missing.waf", false, {"choose M27|M28", "box M0: M29"}},
      {"web, key alone", "[luk]k[/luk]", {}, true, {"password k"}},
      {"web, identity and key", "[LUID] anna [/luid][luk]k[/luk]", {}, true, {"password k", "focus ok"}},
  };
  for (const Case& c : cases) {
    View = {};
    View.Clipboard = c.Clipboard;
    View.KeyFile = c.KeyFile;
    Sections = {.IsPro = true, .IsPHP = c.Web};
    // Called without Startup, so the log holds nothing but what the import itself shows and can be
    // compared whole.
    Make().ImportKey();
    EXPECT_EQ(View.Log, c.Log) << c.What;
  }
}

}  // namespace
}  // namespace pakton
