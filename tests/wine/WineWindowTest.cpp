// The Windows stub's window under Wine on a private X server: a picture of each shipped theme
// in the build folder (info text as rich text), and a password typed into it opens the package.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <set>
#include <thread>

#include "Screenshot.h"
#include "XWindowCapture.h"
#include "TestCertificates.h"
#include "TestSupport.h"
#include "XvfbServer.h"
#include "documents/USDFThemeEx.h"
#include "look/LayoutLook.h"
#include "look/WindowElements.h"
#include "platform/Files.h"

namespace pakton {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using TArgs = std::vector<std::string>;

constexpr const char* kPassword = "Geheim-123";
// A red, bold word: red pixels in the window show the text was taken as rich text.
constexpr const char* kInfoText =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24 "
    "Hallo {\\b\\cf1 Empf\\'e4nger}, hier ist {\\i kursiver} Text.\\par}";

// Wine maps drive Z: to the Unix root, so "/tmp/x/ziel" becomes "Z:\tmp\x\ziel". The path must be
// absolute: a relative one would be taken from the current folder of that drive.
std::string WinePath(const fs::path& path) {
  std::string text = "Z:" + path.string();
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

// Returns just the standard output and drops the exit code. A search that finds nothing and one
// that fails therefore both give an empty string, which the waiting loops below take as "not yet".
std::string Xdotool(const TArgs& args) {
  TArgs argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProcess(argv, {.Timeout = 30s}).Out;
}

class WineStubWindow : public test::TXvfbSuite {
protected:
  // Runs anew for each test, in a folder of its own. The letter and the rich text written here are
  // the inputs that MakePackage names on the command line.
  WineStubWindow() {
    fs::create_directories(Dir / "env/common/VelmoraPakton4Themes");
    fs::copy_file(test::SourceDataDir() / "themes/Standard.tsd", Dir / "env/common/VelmoraPakton4Themes/Standard.tsd");
    Dir.Write("src/brief.txt", "Brief\n");
    Dir.Write("info.rtf", kInfoText);
  }

  // The package is named after the theme, so the tests can find its window as "<theme>.exe". A
  // failed build is recorded but does not end the test here, because ASSERT cannot be used in a
  // function that returns a value.
  fs::path MakePackage(const std::string& theme) {
    const fs::path package = Dir / (theme + ".exe");
    const auto made = RunProcess({test::ProgramPath("paktoncmd").string(), "/P", kPassword, "/T", package.string(), "/S",
                                  (Dir / "src/brief.txt").string(), "/TH",
                                  (test::SourceDataDir() / "themes" / (theme + ".tsd")).string(), "/rtf",
                                  (Dir / "info.rtf").string(), "/OS", "windows", "/SI", "+"},
                                 {.Environment = test::PrivateEnvironment(Dir / "env"), .Timeout = 300s});
    EXPECT_EQ(made.ExitCode, 0) << made.Out << made.Err;
    return package;
  }

  // Starts the stub on the private display; the result comes when it ends.
  std::future<TProcessResult> Start(const fs::path& package, const TArgs& args) {
    TArgs argv{PAKTON_WINE64, package.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    auto environment = test::PrivateEnvironment(Dir / "env");
    const char* tmpdir = std::getenv("TMPDIR");
    environment.insert(environment.end(),
                       {{"WINEPREFIX", PAKTON_WINEPREFIX},
                        {"WINEDEBUG", "-all"},
                        {"WINEDLLOVERRIDES", "winemenubuilder.exe=d;winepulse.drv=d;winealsa.drv=d"},
                        {"TMPDIR", tmpdir ? tmpdir : ""},
                        {"DISPLAY", Server->Display()}});
    // The lambda copies both vectors, since the locals are gone while the other thread still runs.
    // The future comes from std::async, so its destructor waits for that thread: a test that
    // leaves early through an ASSERT still stays until the stub ends or its 90 seconds are over.
    return std::async(std::launch::async, [argv, environment] {
      return RunProcess(argv, {.Environment = environment, .Timeout = 90s});
    });
  }

  // Wine names the window's class after the program file.
  static std::string AwaitWindow(const std::string& programFile) {
    // 600 tries with pauses of 100 ms give the window at least a minute to appear. After that the
    // result is empty, which callers must check before they use it as a window id.
    for (int i = 0; i < 600; ++i) {
      const std::string id = Xdotool({"search", "--onlyvisible", "--classname", programFile});
      // The search prints one id per line; the first match is taken.
      if (!id.empty()) return id.substr(0, id.find('\n'));
      std::this_thread::sleep_for(100ms);
    }
    return {};
  }

  // A top-level window whose title is exactly title: the boxes the stub shows.
  static std::string AwaitTitled(const std::string& title) {
    for (int i = 0; i < 600; ++i) {
      // xdotool reads the name as a regular expression. The anchors keep out windows whose title
      // merely contains the text, and the title itself must hold no characters that are special in
      // such an expression.
      const std::string id = Xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"});
      if (!id.empty()) return id.substr(0, id.find('\n'));
      std::this_thread::sleep_for(100ms);
    }
    return {};
  }

  // Asking for the name of a window fails once the X server no longer knows its id, so a non-zero
  // exit code means the window is gone. Gives up after 300 tries, about half a minute of pauses.
  static bool AwaitGone(const std::string& window) {
    for (int i = 0; i < 300; ++i) {
      if (RunProcess({"xdotool", "getwindowname", window}).ExitCode != 0) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  static test::TScreenshot Capture(const std::string& id) { return test::CaptureXWindow(id); }

  // Escape closes the window; pressed again while the window may not have the keyboard yet.
  static TProcessResult CloseWithEscape(const std::string& window, std::future<TProcessResult>& run) {
    // Waiting on the future doubles as the pause between key presses and ends early when the stub
    // exits.
    for (int i = 0; i < 60; ++i) {
      Xdotool({"windowfocus", "--sync", window, "key", "Escape"});
      if (run.wait_for(1s) == std::future_status::ready) break;
    }
    // If Escape had no effect, this blocks until the stub's own time limit, and the result's
    // TimedOut then tells the caller. get() empties the future, so run must be assigned again
    // before it is used for another start.
    return run.get();
  }

  // Tells that the file exists, not that it is completely written; a caller that reads it should
  // leave some time first.
  static bool AwaitFile(const fs::path& file) {
    for (int i = 0; i < 600 && !fs::exists(file); ++i) std::this_thread::sleep_for(100ms);
    return fs::exists(file);
  }

  test::TTempDir Dir;
};

TEST_F(WineStubWindow, EachShippedThemeShowsItsWindowWithRichInfoText) {
  const fs::path screens = fs::path(PAKTON_SCREENS_DIR);
  fs::create_directories(screens);
  for (const std::string theme : {"Standard", "Abendrot", "Ozean", "Wald"}) {
    // The stub of one theme has ended before the next one starts, because CloseWithEscape at the
    // end of the round waits for its process.
    auto run = Start(MakePackage(theme), {});
    const std::string window = AwaitWindow(theme + ".exe");
    ASSERT_FALSE(window.empty()) << theme;
    std::this_thread::sleep_for(1500ms);  // the fade-in
    const test::TScreenshot shot = Capture(window);
    shot.SavePng(screens / ("wine-" + theme + ".png"));
    EXPECT_GT(shot.Width, 400) << theme;
    std::set<uint32_t> colours;
    int red = 0;
    for (int y = 0; y < shot.Height; ++y)
      for (int x = 0; x < shot.Width; ++x) {
        colours.insert(shot.At(x, y));
        // Pixels hold red in the lowest byte, so 0x0000FF is the pure red that kInfoText sets with
        // \red255\green0\blue0. Smoothed edges of the letters have mixed colours and do not count,
        // which is why the limit below is low.
        red += shot.At(x, y) == 0x0000FF;
      }
    EXPECT_GT(colours.size(), 50u) << theme << ": a themed window, not a blank one";
    EXPECT_GT(red, 20) << theme << ": the red word of the info text";
    EXPECT_FALSE(CloseWithEscape(window, run).TimedOut) << theme << ": Escape closes the window";
  }
}

// "/th" previews a theme file instead of opening the package; OK ends the preview.
TEST_F(WineStubWindow, ThemePreviewShowsTheThemeFile) {
  // The package carries one theme and the preview names another, so the saved picture shows which
  // of the two was drawn. The checks themselves cover the window's width and its closing.
  const fs::path package = MakePackage("Standard");
  auto run = Start(package, {"/th", WinePath(test::SourceDataDir() / "themes/Ozean.tsd")});
  // The class still follows the program file, not the previewed theme.
  const std::string window = AwaitWindow("Standard.exe");
  ASSERT_FALSE(window.empty());
  std::this_thread::sleep_for(1500ms);
  const test::TScreenshot shot = Capture(window);
  shot.SavePng(fs::path(PAKTON_SCREENS_DIR) / "wine-preview-Ozean.png");
  EXPECT_GT(shot.Width, 400);
  EXPECT_FALSE(CloseWithEscape(window, run).TimedOut);
}

TEST_F(WineStubWindow, TypedPasswordAndEnterOpenThePackage) {
  const fs::path target = Dir / "ziel";
  // The target is given but no password, so the stub has to show its window and wait for input.
  auto run = Start(MakePackage("Standard"), {"/t", WinePath(target)});
  const std::string window = AwaitWindow("Standard.exe");
  ASSERT_FALSE(window.empty());
  std::this_thread::sleep_for(1000ms);
  // type and key below name no window and go to whichever has the keyboard, so the focus must have
  // arrived first; --sync waits for that.
  Xdotool({"windowfocus", "--sync", window});
  Xdotool({"type", "--delay", "50", kPassword});
  Xdotool({"key", "Return"});
  ASSERT_TRUE(AwaitFile(target / "brief.txt"));
  // The file can be seen before its contents are complete; the pause lets the writing finish
  // before the comparison.
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(ReadWholeFile(target / "brief.txt"), "Brief\n");
  // The window stays open after the package was opened, so it can be pictured here and still needs
  // Escape.
  const test::TScreenshot opened = Capture(window);
  opened.SavePng(fs::path(PAKTON_SCREENS_DIR) / "wine-Standard-opened.png");
  EXPECT_FALSE(CloseWithEscape(window, run).TimedOut);
}

// A reply made from files given as arguments: the typed password makes a ZIP holding the reply
// program; with a recipient set but no mail program, the recipient is told to attach it by
// hand. Both stubs open the reply with every password of the package.
TEST_F(WineStubWindow, ArgumentsMakeAReplyThatOpensWithEveryPassword) {
  // The literal is split because a hex escape takes every hex digit that follows: without the
  // break, \x9f and the letter e would be read as one number, \x9fe.
  const std::string name = "Gr\xc3\xbc\xc3\x9f""e";
  TSDFThemeEx theme;
  theme.ReadFromFile(test::SourceDataDir() / "themes/Standard.tsd");
  // The recipient's address is part of the theme's message table, so the package gets it through a
  // changed copy of the theme.
  theme.Layout().MessageTable.Entries[miReplyMailAddress].SetText("anna@example.org");
  theme.WriteToFile(Dir / "Antwort.tsd");
  const fs::path package = Dir / (name + ".exe");
  // MakePackage does not fit here: this package needs two passwords, read from a file with one per
  // line, and the changed theme.
  const auto made = RunProcess({test::ProgramPath("paktoncmd").string(), "/PLS",
                                Dir.Write("passwords.txt", "Geheim-123\nZweit-456\n").string(), "/T", package.string(),
                                "/S", (Dir / "src/brief.txt").string(), "/TH", (Dir / "Antwort.tsd").string(), "/OS",
                                "windows", "/SI", "+"},
                               {.Environment = test::PrivateEnvironment(Dir / "env"), .Timeout = 300s});
  ASSERT_EQ(made.ExitCode, 0) << made.Out << made.Err;
  // Signed: the reply copies the stub, but not the claim of a certificate table.
  ASSERT_EQ(test::MakeTestCertificates(Dir), "");
  // Signs the package in place; the same path is started below. The certificate and key files come
  // from MakeTestCertificates, which must have succeeded first.
  const auto signing = RunProcess({test::ProgramPath("paktonsign").string(), "--cert", (Dir / "signer.pem").string(),
                                   "--key", (Dir / "signer.key").string(), package.string()});
  ASSERT_EQ(signing.ExitCode, 0) << signing.Err;
  const fs::path answer = Dir.Write("antwort/Danke sch\xc3\xb6n.txt", "Danke!\n");
  const fs::path data = Dir.Write("antwort/daten.bin", test::PseudoRandomBytes(300000, 9));

  auto run = Start(package, {WinePath(answer), WinePath(data)});
  // The search takes a regular expression. ".*" stands for the two letters outside ASCII, so the
  // match does not depend on how Wine encodes them in the class name.
  const std::string window = AwaitWindow("Gr.*e\\.exe");
  ASSERT_FALSE(window.empty());
  std::this_thread::sleep_for(1000ms);
  Xdotool({"windowfocus", "--sync", window});
  // The second password is typed, so the reply is made by someone who did not enter the first.
  // That both open it later shows the reply took over the whole password list.
  Xdotool({"type", "--delay", "50", "Zweit-456"});
  Xdotool({"key", "Return"});
  const std::string question = AwaitTitled("Velmora Pakton");  // show the reply in Explorer?
  ASSERT_FALSE(question.empty());
  Xdotool({"windowfocus", "--sync", question, "key", "Escape"});
  // Both boxes have the same title. Unless the first is gone, the next AwaitTitled would find it
  // again and take it for the message about the missing mail program.
  ASSERT_TRUE(AwaitGone(question));
  const std::string noMail = AwaitTitled("Velmora Pakton");
  ASSERT_FALSE(noMail.empty()) << "the message that no mail program was found";
  std::this_thread::sleep_for(500ms);
  Capture(noMail).SavePng(fs::path(PAKTON_SCREENS_DIR) / "wine-reply-no-mail.png");
  Xdotool({"windowfocus", "--sync", noMail, "key", "Return"});
  ASSERT_TRUE(AwaitGone(noMail));
  EXPECT_FALSE(CloseWithEscape(window, run).TimedOut);

  const fs::path zip = Dir / ("Reply_" + name + "(1).zip");
  // Collects the folder's file names for the failure message, so that a reply saved under another
  // name can be recognised.
  std::string listing;
  for (const auto& entry : fs::directory_iterator(Dir.Path())) listing += entry.path().filename().string() + " ";
  ASSERT_TRUE(fs::exists(zip)) << listing;
  // The reply program may lie inside the ZIP, but no loose copy may be left beside it.
  EXPECT_FALSE(fs::exists(Dir / ("Reply_" + name + "(1).exe")));
  const auto tested = RunProcess({"unzip", "-t", zip.string()});
  EXPECT_EQ(tested.ExitCode, 0) << tested.Out << tested.Err;
  // Python's reader: one entry, its name flagged as UTF-8, its checksum right.
  const auto python = RunProcess(
      {"python3", "-c",
       "import sys, zipfile\n"
       "z = zipfile.ZipFile(sys.argv[1])\n"
       "assert z.testzip() is None\n"
       "[i] = z.infolist()\n"
       "print(i.filename, i.flag_bits & 0x800, i.compress_type)\n"
       "z.extractall(sys.argv[2])\n",
       zip.string(), (Dir / "unzipped").string()});
  ASSERT_EQ(python.ExitCode, 0) << python.Err;
  // The mask 0x800 leaves 2048 when the flag for UTF-8 names is set, and 8 is the deflate method.
  // The script has also unpacked the program that the steps below run.
  EXPECT_EQ(python.Out, "Reply_" + name + "(1).exe 2048 8\n");

  const fs::path reply = Dir / "unzipped" / ("Reply_" + name + "(1).exe");
  // The reply was made by a signed package, so this checks that it does not pass for signed
  // itself: the expected exit code is 2, not 0.
  const auto verdict = RunProcess({test::ProgramPath("paktonsign").string(), "--verify", reply.string()});
  EXPECT_EQ(verdict.ExitCode, 2) << verdict.Out << verdict.Err;
  // The Linux viewer gets the same bytes under its own file extension.
  const fs::path viewerFile = Dir / "reply.qlvp";
  fs::copy_file(reply, viewerFile);
  for (const std::string password : {"Geheim-123", "Zweit-456"}) {
    // Separate folders for each password and program keep files from an earlier opening from
    // satisfying a later check.
    const fs::path windows = Dir / ("win-" + password), linux = Dir / ("linux-" + password);
    // With password and target on the command line no input is needed, so get() can simply wait
    // for the stub to end.
    auto opened = Start(reply, {"/p", password, "/t", WinePath(windows)}).get();
    EXPECT_EQ(opened.ExitCode, 0) << password << opened.Err;
    opened = RunProcess({test::ProgramPath("Pakton_Viewer").string(), viewerFile.string(), "/p", password, "/t",
                         linux.string()},
                        {.Environment = test::PrivateEnvironment(Dir / "env"), .Timeout = 60s});
    EXPECT_EQ(opened.ExitCode, 0) << password << opened.Out << opened.Err;
    for (const fs::path& target : {windows, linux}) {
      EXPECT_EQ(ReadWholeFile(target / answer.filename()), "Danke!\n") << target;
      // The same length and seed produce the same bytes again, so the expected contents need not
      // be kept.
      EXPECT_EQ(ReadWholeFile(target / "daten.bin"), test::PseudoRandomBytes(300000, 9)) << target;
    }
  }
}

// A package signed with Authenticode names its signer and asks whether to trust them; No ends
// the program. A byte changed after signing brings the warning, then the ordinary window.
TEST_F(WineStubWindow, SignedPackageAsksAboutItsSignerAndAChangedOneWarns) {
  ASSERT_EQ(test::MakeTestCertificates(Dir), "");
  const fs::path package = MakePackage("Standard");
  // A package begins with the stub, so the stub's size is the offset at which the package's own
  // data starts.
  const size_t stub = fs::file_size(test::ProgramPath("SDFWin.dll"));
  const auto signing = RunProcess({test::ProgramPath("paktonsign").string(), "--cert", (Dir / "signer.pem").string(),
                                   "--key", (Dir / "signer.key").string(), "--chain", (Dir / "ca.pem").string(),
                                   package.string()});
  ASSERT_EQ(signing.ExitCode, 0) << signing.Err;
  std::string bytes = ReadWholeFile(package);
  // XOR with a mask other than zero changes the byte whatever its value was; 0x00 becomes 0x5a,
  // for example. The length stays the same and the signature stays in the file, but it no longer
  // matches the contents.
  bytes[stub + 100] = static_cast<char>(bytes[stub + 100] ^ 0x5a);
  const fs::path changed = Dir.Write("Geaendert.exe", bytes);
  // The package was made with this theme, so its message table gives the titles that the stub's
  // boxes will have.
  TSDFThemeEx theme;
  theme.ReadFromFile(test::SourceDataDir() / "themes/Standard.tsd");
  const auto& messages = theme.Layout().MessageTable;
  const fs::path screens(PAKTON_SCREENS_DIR);

  auto run = Start(package, {});
  const std::string question = AwaitTitled(GetLang(messages, miQuestionTitle));
  ASSERT_FALSE(question.empty());
  std::this_thread::sleep_for(500ms);
  Capture(question).SavePng(screens / "wine-signed-question.png");
  Xdotool({"windowfocus", "--sync", question, "key", "n"});
  ASSERT_EQ(run.wait_for(30s), std::future_status::ready) << "No ends the program";

  // Replacing the future does not block here, since the assertion above made sure that the first
  // run has ended.
  run = Start(changed, {});
  const std::string warning = AwaitTitled(GetLang(messages, miWarningTitle));
  ASSERT_FALSE(warning.empty());
  std::this_thread::sleep_for(500ms);
  Capture(warning).SavePng(screens / "wine-signed-changed.png");
  // Return accepts the warning. Unlike the question before, it does not end the program, so the
  // main window must follow.
  Xdotool({"windowfocus", "--sync", warning, "key", "Return"});
  const std::string window = AwaitWindow("Geaendert.exe");
  ASSERT_FALSE(window.empty()) << "the ordinary start after the warning";
  EXPECT_FALSE(CloseWithEscape(window, run).TimedOut);
}

// The import button takes the key between the markers from the clipboard, in any letter case;
// without one there, from the key file chosen in the open dialog. OK then opens the package.
TEST_F(WineStubWindow, ImportedKeyFromClipboardOrKeyFileOpensThePackage) {
  const fs::path package = MakePackage("Standard");
  TSDFThemeEx theme;
  theme.ReadFromFile(test::SourceDataDir() / "themes/Standard.tsd");
  // Computes the same layout that the stub draws from this theme, so the buttons can be found by
  // calculation instead of by searching the picture.
  const TWindowLook look = ApplyLayout(theme.Layout(), kDesignDpi);
  const auto click = [&look](const std::string& window, TWindowElement element) {
    const TRect button = ElementBounds(look, element);
    // Clicks the middle of the button. Bounds are counted from below the caption, while xdotool
    // counts from the window's top edge, so the caption height is added. With Left 100, Width 80,
    // Top 200, Height 24 and a caption of 30, the click lands at 140, 242.
    Xdotool({"mousemove", "--window", window, std::to_string(button.Left + button.Width / 2),
             std::to_string(look.CaptionHeight + button.Top + button.Height / 2), "click", "1"});
  };
  const auto toClipboard = [](const std::string& text) {
    // xclip serves the selection from the background until the display ends, away from our pipes.
    RunProcess({"sh", "-c", "exec xclip -selection clipboard >/dev/null 2>&1"},
               {.Input = text, .Environment = {{"DISPLAY", Server->Display()}}, .Timeout = 10s});
  };
  // Here the markers are in lower case, blanks surround the key, and another marked field comes
  // first; the clipboard text below mixes upper and lower case instead.
  const fs::path keyFile = Dir.Write("schluessel.waf", "[luid]anna[/luid]\r\n[luk] " + std::string(kPassword) + " [/luk]\r\n");
  struct Case {
    std::string Name, Clipboard;
    bool Dialog;
  };
  for (const Case& c : {Case{"clipboard", "Ihr Schl\xc3\xbcssel: [LUK]" + std::string(kPassword) + "[/Luk]", false},
                        Case{"keyfile", "kein Schl\xc3\xbcssel", true}}) {
    // Must come before the click on the import button. In the second round it also replaces the
    // valid key left by the first, without which the file dialog would not open.
    toClipboard(c.Clipboard);
    const fs::path target = Dir / c.Name;
    auto run = Start(package, {"/t", WinePath(target)});
    const std::string window = AwaitWindow("Standard.exe");
    ASSERT_FALSE(window.empty()) << c.Name;
    std::this_thread::sleep_for(1000ms);
    click(window, TWindowElement::weImportButton);
    if (c.Dialog) {
      const std::string dialog = AwaitTitled(GetLang(theme.Layout().MessageTable, miKeyFileDialogTitle));
      ASSERT_FALSE(dialog.empty()) << c.Name;
      std::this_thread::sleep_for(500ms);
      // The dialog belongs to a Windows program, so the path is typed in its Wine form.
      Xdotool({"windowfocus", "--sync", dialog, "type", "--delay", "20", WinePath(keyFile)});
      Xdotool({"key", "Return"});
      // While the dialog is open it stands before the main window, so the click on OK has to wait
      // until it has closed.
      ASSERT_TRUE(AwaitGone(dialog)) << c.Name;
    }
    click(window, TWindowElement::weOKButton);
    // No password was typed, so the file can appear only if the import supplied the key. EXPECT
    // lets the round go on to close the window even when it does not.
    EXPECT_TRUE(AwaitFile(target / "brief.txt")) << c.Name;
    EXPECT_FALSE(CloseWithEscape(window, run).TimedOut) << c.Name;
  }
}

}  // namespace
}  // namespace pakton
