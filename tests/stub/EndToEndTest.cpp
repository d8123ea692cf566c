#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "TestSupport.h"
#include "XvfbServer.h"
#include "documents/UlayoutEx.h"
#include "package/USelfdecryptor.h"
#include "platform/Files.h"

namespace pakton {
namespace {

using TArgs = std::vector<std::string>;

struct TPackageOptions {
  bool Installer = false;
  bool WithStartScript = false;
  std::string Message;
  std::string Question;
  std::string PasswordHint;  // message 1
  std::string ControlWords;  // message 50
};

// Makes real packages with the writer from the built stub template and runs them.
class StubEndToEnd : public ::testing::Test {
protected:
  test::TTempDir Dir;

  // Two files, one in a subfolder; the script (when asked) writes its folder to a marker.
  std::filesystem::path MakePackage(const std::string& name, const TPackageOptions& options = {}) {
    const auto sources = Dir / ("src-" + name);
    Dir.Write("src-" + name + "/a.txt", "Inhalt A\n");
    Dir.Write("src-" + name + "/sub/b.bin", test::PseudoRandomBytes(70000, 3));
    const auto info = Dir.Write("info.rtf", "{\\rtf1\\ansi Hallo {\\b Empf\\'e4nger}\\par}");
    TSelfdecryptor writer;
    SetLayoutDefaults(writer.SDFLayout);
    writer.SDFLayout.MessageTable.Entries[miHintPassword].SetText(options.PasswordHint);
    writer.SDFLayout.MessageTable.Entries[miControlWords].SetText(options.ControlWords);
    writer.Extractor = test::ProgramPath("SDF.dll").string();
    writer.TargetPath = Dir.Path().string();
    writer.TargetFileName = name;
    writer.SourceFiles = {(sources / "a.txt").string(), (sources / "sub/b.bin").string()};
    writer.SavePathInfo = true;
    writer.SaveRelPath = true;
    if (options.WithStartScript) {
      const auto script = Dir.Write("src-" + name + "/setup.sh",
                                    "#!/bin/sh\npwd > \"" + (Dir / "started.txt").string() + "\"\n");
      writer.SourceFiles.push_back(script.string());
      writer.StartAfterInstall = script.string();
    }
    writer.RichTextFile = info.string();
    writer.PasswordList = {"Geheim-123"};
    writer.IsInstaller = options.Installer;
    writer.MessageToEncrypt = options.Message;
    writer.UserMessage = options.Question;
    writer.ProcessFiles();
    return Dir / name;
  }

  // Runs without a display, so the terminal path is taken.
  TProcessResult Run(const std::filesystem::path& program, const TArgs& args,
                     const std::string& input = {}) {
    TArgs argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, {.Input = input,
                             .Environment = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""},
                                             {"TMPDIR", Dir.Path().string()},
                                             {"HOME", Dir.Path().string()}},
                             .Timeout = std::chrono::seconds(120)});
  }

  void ExpectExtracted(const std::filesystem::path& target) {
    EXPECT_EQ(ReadWholeFile(target / "a.txt"), "Inhalt A\n");
    EXPECT_EQ(ReadWholeFile(target / "sub/b.bin"), test::PseudoRandomBytes(70000, 3));
  }

  std::string AwaitFile(const std::filesystem::path& path) {
    for (int i = 0; i < 300 && !std::filesystem::exists(path); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return std::filesystem::exists(path) ? ReadWholeFile(path) : "<missing>";
  }
};

TEST_F(StubEndToEnd, UnattendedOpening) {
  const auto package = MakePackage("pkg");
  auto result = Run(package, {"/p", "Geheim123", "/T", (Dir / "out/new").string()});
  EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
  ExpectExtracted(Dir / "out/new");

  result = Run(package, {"-p", "falsch", "-t", (Dir / "wrong").string()});
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_NE(result.Out.find("Das eingegebene Passwort ist falsch"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Dir / "wrong/a.txt"));

  // "/th" with a missing theme opens the package itself.
  result = Run(package, {"/th", (Dir / "missing.tsd").string(), "/p", "Geheim-123", "/t",
                         (Dir / "th").string()});
  EXPECT_EQ(result.ExitCode, 0) << result.Out;
  ExpectExtracted(Dir / "th");
}

TEST_F(StubEndToEnd, StartFileAndParameterFile) {
  const auto package = MakePackage("pkg", {.WithStartScript = true});
  auto result = Run(package, {"/p", "Geheim-123", "/t", (Dir / "e").string(), "/e"});
  EXPECT_EQ(result.ExitCode, 0) << result.Out;
  EXPECT_EQ(AwaitFile(Dir / "started.txt"), (Dir / "e").string() + "\n");

  std::filesystem::remove(Dir / "started.txt");
  const auto off = Dir.Write("off.ini", "[Params]\nPassword=Geheim-123\nTarget=" +
                                            (Dir / "f0").string() + "\nExecute=0\n");
  result = Run(package, {"/f", off.string(), "/e"});
  EXPECT_EQ(result.ExitCode, 0) << result.Out;
  ExpectExtracted(Dir / "f0");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(std::filesystem::exists(Dir / "started.txt"));

  const auto on = Dir.Write("on.ini", "[Params]\nPassword=Geheim-123\nTarget=" +
                                          (Dir / "f1").string() + "\nExecute=1\n");
  result = Run(package, {"/f", on.string()});
  EXPECT_EQ(result.ExitCode, 0) << result.Out;
  EXPECT_EQ(AwaitFile(Dir / "started.txt"), (Dir / "f1").string() + "\n");
}

TEST_F(StubEndToEnd, InstallerExtractsIntoAPrivateTemporaryFolderAndRuns) {
  const auto package = MakePackage("pkg", {.Installer = true, .WithStartScript = true});
  const auto result = Run(package, {"/p", "Geheim-123"});
  EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
  std::string marker = AwaitFile(Dir / "started.txt");
  ASSERT_FALSE(marker.empty());
  marker.pop_back();
  const std::filesystem::path started = marker;
  EXPECT_EQ(started.parent_path(), Dir.Path());
  EXPECT_EQ(started.filename().string().substr(0, 3), "SDF");
  ExpectExtracted(started);
}

TEST_F(StubEndToEnd, ViewerFileIsReadInsteadOfTheProgram) {
  const auto package = MakePackage("pkg");
  std::string bytes = ReadWholeFile(package);
  std::fill_n(bytes.begin(), 100, '|');
  const auto viewerFile = Dir.Write("Paket.QLVP", bytes);
  const auto result = Run(test::ProgramPath("Pakton_Viewer"),
                          {viewerFile.string(), "/p", "Geheim-123", "/t", (Dir / "v").string()});
  EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
  ExpectExtracted(Dir / "v");
}

TEST_F(StubEndToEnd, DamagedPackagesEndWithOneLine) {
  const auto package = MakePackage("pkg");
  const std::string bytes = ReadWholeFile(package);
  const size_t stub = std::filesystem::file_size(test::ProgramPath("SDF.dll"));
  for (const size_t cut : {bytes.size() - 1, bytes.size() - 8, bytes.size() - 18334,
                           bytes.size() - 18400, stub + 40, stub + 2}) {
    const auto damaged = Dir.Write("damaged", bytes.substr(0, cut));
    std::filesystem::permissions(damaged, std::filesystem::perms::owner_all);
    const auto result = Run(damaged, {"/p", "Geheim-123", "/t", (Dir / "d").string()});
    EXPECT_EQ(result.Signal, 0) << cut;
    EXPECT_NE(result.ExitCode, 0) << cut;
    if (result.ExitCode == 2) {
      EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
    }
  }
}

// A package must start on a bare desktop: no C++ runtime, zlib or Qt may be needed.
TEST_F(StubEndToEnd, TemplateNeedsOnlyTheCLibraryAndX11) {
  const auto result = RunProcess({"readelf", "-d", test::ProgramPath("SDF.dll").string()});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  std::istringstream lines(result.Out);
  int needed = 0;
  for (std::string line; std::getline(lines, line);) {
    const size_t open = line.find("Shared library: [");
    if (open == std::string::npos) continue;
    const std::string library = line.substr(open + 17, line.find(']') - open - 17);
    ++needed;
    EXPECT_TRUE(library.starts_with("libc.") || library.starts_with("libm.") ||
                library.starts_with("ld-linux") || library.starts_with("libX") ||
                library.starts_with("libfontconfig."))
        << library;
  }
  EXPECT_GT(needed, 0);
}

TEST_F(StubEndToEnd, TerminalDialogueOnAPseudoTerminal) {
  const auto package = MakePackage("pkg", {.Message = "{\\rtf1 Streng vertraulich}"});
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::unsetenv("DISPLAY");
    ::setenv("HOME", Dir.Path().c_str(), 1);
    ::execl(package.c_str(), package.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string screen;
  const auto readUntil = [&](const std::string& text) {
    char buffer[512];
    for (int i = 0; i < 600 && screen.find(text) == std::string::npos; ++i) {
      pollfd ready{master, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      screen.append(buffer, static_cast<size_t>(n));
    }
    return screen.find(text) != std::string::npos;
  };
  const auto type = [&](const std::string& text) {
    (void)!::write(master, text.data(), text.size());
  };
  ASSERT_TRUE(readUntil("Passwort: ")) << screen;
  EXPECT_NE(screen.find("Hallo Empfänger"), std::string::npos) << screen;
  type("Geheim-123\n");
  ASSERT_TRUE(readUntil("]: ")) << screen;
  type((Dir / "term").string() + "\n");
  EXPECT_TRUE(readUntil("Streng vertraulich")) << screen;
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(master);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << screen;
  EXPECT_EQ(screen.find("Geheim-123"), std::string::npos);  // never echoed
  ExpectExtracted(Dir / "term");
}

// The window under a private X server, driven by xdotool as a person would.
class StubWindowEndToEnd : public StubEndToEnd {
protected:
  void SetUp() override {
    if (!FindProgram("xdotool") || !FindProgram("Xvfb")) GTEST_SKIP() << "needs Xvfb and xdotool";
    Server = std::make_unique<test::TXvfbServer>();
  }
  void TearDown() override {
    if (Child > 0) {
      ::kill(Child, SIGKILL);
      ::waitpid(Child, nullptr, 0);
    }
  }

  void Start(const std::filesystem::path& package) {
    Child = ::fork();
    if (Child == 0) {
      ::setenv("HOME", Dir.Path().c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
      ::execl(package.c_str(), package.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  std::string Xdotool(const TArgs& args) {
    TArgs argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, {.Timeout = std::chrono::seconds(30)}).Out;
  }
  int VisibleWindows() {
    const std::string out = Xdotool({"search", "--onlyvisible", "--class", "paktonstub"});
    return static_cast<int>(std::count(out.begin(), out.end(), '\n'));
  }
  bool AwaitWindows(int count) {
    for (int i = 0; i < 200; ++i) {
      if (VisibleWindows() == count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void Focus() {
    Xdotool({"search", "--onlyvisible", "--class", "paktonstub", "windowfocus", "--sync"});
  }
  void Type(const std::string& text) { Xdotool({"type", "--delay", "20", text}); }
  void Key(const std::string& key) { Xdotool({"key", key}); }
  bool Exited(int& code) {
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      if (::waitpid(Child, &status, WNOHANG) == Child) {
        Child = -1;
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  std::unique_ptr<test::TXvfbServer> Server;
  pid_t Child = -1;
};

TEST_F(StubWindowEndToEnd, PasswordAndEnterExtractIntoTheProposedFolder) {
  const auto package = MakePackage("pkg");
  Start(package);
  ASSERT_TRUE(AwaitWindows(1));
  Focus();
  Key("Return");  // empty password: message 20 in a box
  ASSERT_TRUE(AwaitWindows(2));
  Key("Return");
  ASSERT_TRUE(AwaitWindows(1));
  Type("Geheim-123");
  Key("Return");
  // The proposed folder: documents + the package's name.
  const auto target = Dir / "Documents/pkg";
  EXPECT_EQ(AwaitFile(target / "a.txt"), "Inhalt A\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ExpectExtracted(target);
  Key("Escape");
  int code = -1;
  EXPECT_TRUE(Exited(code));
  EXPECT_EQ(code, 0);
}

TEST_F(StubWindowEndToEnd, ThirdWrongPasswordClosesTheWindow) {
  const auto package = MakePackage("pkg");
  Start(package);
  ASSERT_TRUE(AwaitWindows(1));
  Focus();
  for (int attempt = 1; attempt <= 3; ++attempt) {
    Key("ctrl+a");
    Type("falsch");
    Key("Return");
    ASSERT_TRUE(AwaitWindows(2)) << attempt;  // message 9
    Key("Return");
    if (attempt < 3) {
      ASSERT_TRUE(AwaitWindows(1)) << attempt;
    }
  }
  int code = -1;
  EXPECT_TRUE(Exited(code));
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(std::filesystem::exists(Dir / "Documents/pkg/a.txt"));
}

// Once faded in, the window greets with the password field's hint in the bubble, which
// closes by itself after five seconds.
TEST_F(StubWindowEndToEnd, PasswordHintBubbleAfterFadeIn) {
  // Automatic hints need control words without "NOAUTOHELP" (an empty entry means it).
  const auto package = MakePackage(
      "pkg", {.PasswordHint = "Bitte das Passwort eingeben", .ControlWords = "NODOT"});
  Start(package);
  ASSERT_TRUE(AwaitWindows(1));
  ASSERT_TRUE(AwaitWindows(2));  // the bubble
  const auto shown = std::chrono::steady_clock::now();
  ASSERT_TRUE(AwaitWindows(1));
  EXPECT_GE(std::chrono::steady_clock::now() - shown, std::chrono::seconds(4));
}

}  // namespace
}  // namespace pakton
