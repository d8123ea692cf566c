#include <gtest/gtest.h>

#include <unistd.h>

#include "TestSupport.h"
#include "platform/Files.h"
#include "uSDFMain.h"

namespace pakton {
namespace {

// Records what the controller shows, one line per call.
class TRecordingView : public TStubView {
public:
  std::vector<std::string> Log;
  bool Answer = true;
  bool Closed = false;
  std::function<void()> OnProcessMessages;

  bool Has(const std::string& line) const {
    return std::find(Log.begin(), Log.end(), line) != Log.end();
  }
  void ShowBox(const std::string& text, const std::string& caption, TBoxKind) override {
    Log.push_back("box " + caption + ": " + text);
  }
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    Log.push_back("ask " + caption + ": " + text);
    return Answer;
  }
  void Beep(bool warning) override { Log.push_back(warning ? "warning beep" : "beep"); }
  void SetTitle(const std::string& title) override { Log.push_back("title " + title); }
  void SetStatus(const std::string& text) override { Log.push_back("status " + text); }
  void ShowProgress(bool visible) override { Log.push_back(visible ? "progress on" : "progress off"); }
  void SetProgress(int percent) override { Log.push_back("progress " + std::to_string(percent)); }
  void SetBusy(bool) override {}
  void SetTargetFolder(const std::string& folder) override { Log.push_back("target " + folder); }
  void SetInstallerMode(const std::string& caption) override { Log.push_back("installer " + caption); }
  void SetOKButton(const std::string& caption, const std::string& hint) override {
    Log.push_back("ok " + caption + "|" + hint);
  }
  void SetCancelButton(const std::string& caption, const std::string& hint) override {
    Log.push_back("cancel " + caption + "|" + hint);
  }
  void ShowMessageView(const std::string& rtf, const std::string& heading) override {
    Log.push_back("message " + heading + ": " + rtf);
  }
  void FocusPassword() override { Log.push_back("focus password"); }
  void ProcessMessages() override {
    if (OnProcessMessages) OnProcessMessages();
  }
  void Close() override { Closed = true; }
};

// A package that "richtig" opens; its one file is written for real.
class TFakePackage : public TStubPackage {
public:
  bool WithStartFile = false;
  bool Damaged = false;
  std::string Message;
  std::vector<std::string> Passwords;

  std::optional<TBytes> FindMasterKey(const std::string& password,
                                      const std::function<void()>& between) override {
    Passwords.push_back(password);
    between();
    if (password != "richtig") return std::nullopt;
    return TBytes(100, 7);
  }
  TStubExtractResult ExtractRecords(const TBytes&, const std::filesystem::path& folder,
                                const TStubExtractEvents& events) override {
    events.OnDecryptStart("a.txt");
    events.OnProgress(50);
    events.OnInflateStart("a.txt");
    if (Damaged) throw EPaktonError("damaged");
    WriteWholeFile(folder / "a.txt", "inhalt");
    TStubExtractResult result{.ExtractedSize = 16};
    if (WithStartFile) result.StartFile = folder / "a.txt";
    result.Cancelled = events.IsCancelled();
    return result;
  }
  std::string DecryptMessage(const TBytes&) override { return Message; }
};

struct TDesktopCalls {
  std::vector<std::string> Calls;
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
                }};
  }
};

class StubController : public ::testing::Test {
protected:
  TRecordingView View;
  TFakePackage Package;
  TPackageSections Sections{.IsPro = true};
  TDesktopCalls Desktop;
  test::TTempDir Dir;

  Tfmmain Make() {
    return Tfmmain(View, Package, Sections, [](int i) { return "M" + std::to_string(i); },
                   Desktop.Desktop());
  }
};

TEST_F(StubController, EmptyPasswordAsksForOne) {
  auto form = Make();
  form.OKClick("   ");
  EXPECT_TRUE(View.Has("box M0: M20"));
  EXPECT_TRUE(View.Has("focus password"));
  EXPECT_TRUE(Package.Passwords.empty());
}

TEST_F(StubController, ThirdWrongPasswordCloses) {
  auto form = Make();
  ASSERT_TRUE(form.Startup({}, (Dir / "out").string()));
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
  EXPECT_TRUE(View.Has("status M18a.txt"));
  EXPECT_TRUE(View.Has("title 50 %"));
  EXPECT_TRUE(View.Has("ok M23|M34"));
  EXPECT_TRUE(View.Has("cancel M43|"));
  EXPECT_EQ(View.Log.back(), "title M0");

  form.OKClick("");  // now "show files"
  EXPECT_EQ(Desktop.Calls, std::vector<std::string>{"show " + (Dir / "new/folder").string()});
  EXPECT_TRUE(View.Closed);
}

TEST_F(StubController, DotTargetIsTheWorkingFolder) {
  const auto saved = std::filesystem::current_path();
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
  setenv("TMPDIR", Dir.Path().c_str(), 1);
  auto form = Make();
  form.Startup({}, "ignored");
  EXPECT_TRUE(View.Has("installer M19"));
  form.OKClick("richtig");
  unsetenv("TMPDIR");
  EXPECT_EQ(Desktop.Calls, std::vector<std::string>{"run a.txt"});
  EXPECT_TRUE(View.Closed);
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
  EXPECT_EQ(form.ExitCode(), 1);
  EXPECT_FALSE(View.Closed);
}

TEST_F(StubController, CancelStopsBetweenRecords) {
  auto form = Make();
  form.Startup({}, Dir.Path().string());
  View.OnProcessMessages = [&] {
    if (form.IsBusy()) form.CancelClick();
  };
  form.OKClick("richtig");
  EXPECT_FALSE(View.Closed);
  EXPECT_FALSE(View.Has("cancel M43|"));  // a cancelled run does not finish
  EXPECT_TRUE(View.Has("ok M23|M34"));
}

TEST_F(StubController, ExploreOpensTheFolderAfterExtraction) {
  auto form = Make();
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
    for (auto& arg : c.Args)
      if (arg == "@") arg = (Dir / "t").string();
    for (auto& call : c.Calls)
      if (call == "show @") call = "show " + (Dir / "t").string();
    View = {};
    Desktop.Calls.clear();
    Sections = {.IsInstaller = c.Installer, .IsPro = !c.Installer};
    Package.WithStartFile = c.Installer;
    auto form = Make();
    ASSERT_TRUE(form.Startup(c.Args, "proposed"));
    ASSERT_TRUE(form.ValidCommandLine());
    EXPECT_TRUE(form.RunUnattended());
    EXPECT_TRUE(View.Closed);
    EXPECT_EQ(Desktop.Calls, c.Calls) << c.Args[1];
    EXPECT_EQ(form.ExitCode(), c.ExitCode) << c.Args[1];
    EXPECT_FALSE(View.Has("progress on"));
  }
}

TEST_F(StubController, IncompleteCommandLineWaitsForTheRecipient) {
  auto form = Make();
  form.Startup({"/p", "richtig"}, "proposed");
  EXPECT_FALSE(form.ValidCommandLine());
  EXPECT_FALSE(form.RunUnattended());
  EXPECT_TRUE(Package.Passwords.empty());
}

TEST_F(StubController, AppendedDataWarnsUnlessOrdinaryWithArguments) {
  Sections = {.IsPro = true, .EndPart = 300};
  auto form = Make();
  form.Startup({}, "x");
  EXPECT_TRUE(View.Has("box M33: M32\n\nKeine gültige Signatur gefunden"));

  View = {};
  auto withArgs = Make();
  withArgs.Startup({"reply.txt"}, "x");
  EXPECT_FALSE(View.Has("box M33: M32\n\nKeine gültige Signatur gefunden"));

  View = {};
  Sections = {.IsInstaller = true, .EndPart = 300};
  auto installer = Make();
  installer.Startup({"/p", "x"}, "x");
  EXPECT_TRUE(View.Has("box M33: M32\n\nKeine gültige Signatur gefunden"));
}

TEST_F(StubController, QuestionMustBeAccepted) {
  Sections.Question = "Einverstanden?";
  View.Answer = false;
  EXPECT_FALSE(Make().Startup({"/p", "richtig", "/t", Dir.Path().string()}, "x"));
  EXPECT_TRUE(View.Has("ask M22: Einverstanden?"));
  View.Answer = true;
  EXPECT_TRUE(Make().Startup({}, "x"));
}

}  // namespace
}  // namespace pakton
