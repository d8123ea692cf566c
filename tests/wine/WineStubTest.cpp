// Packages for Windows recipients: made by paktoncmd with "/OS windows", opened by the Windows
// stub under 64-bit Wine, the files compared with their sources.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <set>
#include <sstream>
#include <thread>

#include "TestSupport.h"
#include "platform/Files.h"

namespace pakton {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using TArgs = std::vector<std::string>;

constexpr const char* kPassword = "Geheim-123";

// A Linux path as Windows programs under Wine reach it.
std::string WinePath(const fs::path& path) {
  std::string text = "Z:" + path.string();
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

class WineStub : public ::testing::Test {
protected:
  WineStub() {
    fs::create_directories(Dir / "env/common/VelmoraPakton4Themes");
    fs::copy_file(test::SourceDataDir() / "themes/Standard.tsd", Dir / "env/common/VelmoraPakton4Themes/Standard.tsd");
  }

  // paktoncmd with the Windows stub, from the files below src (paths kept relative).
  fs::path MakePackage(const std::string& name, const TArgs& more = {}) {
    const fs::path package = Dir / (name + ".exe");
    TArgs argv{test::ProgramPath("paktoncmd").string(), "/P", kPassword, "/T", package.string(), "/SR",
               (Dir / "src").string(), "/SP", "+", "/REL", "+", "/OS", "windows", "/SI", "+"};
    argv.insert(argv.end(), more.begin(), more.end());
    const auto made = RunProcess(argv, {.Environment = test::PrivateEnvironment(Dir / "env"), .Timeout = 300s});
    EXPECT_EQ(made.ExitCode, 0) << made.Out << made.Err;
    return package;
  }

  TProcessResult RunStub(const fs::path& package, const TArgs& args) {
    TArgs argv{PAKTON_WINE64, package.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    auto environment = test::PrivateEnvironment(Dir / "env");
    // No sound device here: without the audio drivers Wine does not wait for one at each beep.
    environment.insert(environment.end(), {{"WINEPREFIX", PAKTON_WINEPREFIX},
                                           {"WINEDEBUG", "-all"},
                                           {"WINEDLLOVERRIDES", "winemenubuilder.exe=d;winepulse.drv=d;winealsa.drv=d"}});
    // Wine finds its server through TMPDIR: the one the prefix's server was started with.
    const char* tmpdir = std::getenv("TMPDIR");
    environment.emplace_back("TMPDIR", tmpdir ? tmpdir : "");
    return RunProcess(argv, {.Environment = environment, .Timeout = 120s});
  }

  TProcessResult OpenUnattended(const fs::path& package, const fs::path& target,
                                const std::string& password = kPassword) {
    return RunStub(package, {"/p", password, "/t", WinePath(target)});
  }

  // Every file below src is below target with the same bytes.
  void ExpectSameFiles(const fs::path& target) {
    size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(Dir / "src")) {
      if (!entry.is_regular_file()) continue;
      const fs::path relative = fs::relative(entry.path(), Dir / "src");
      ASSERT_TRUE(fs::is_regular_file(target / relative)) << relative;
      EXPECT_TRUE(ReadWholeFile(target / relative) == ReadWholeFile(entry.path())) << relative;
      ++count;
    }
    EXPECT_GT(count, 0u);
  }

  test::TTempDir Dir;
};

TEST_F(WineStub, UnattendedOpeningGivesTheSourceFiles) {
  Dir.Write("src/\xc3\x84rger mit Leerzeichen.txt", "Inhalt mit \xc3\xa4 und \xe2\x82\xac\r\n");
  Dir.Write("src/leer.txt", "");
  Dir.Write("src/\xc3\x9cnter ordner/gro\xc3\x9f.bin", test::PseudoRandomBytes(50 << 20, 7));
  Dir.Write("src/\xc3\x9cnter ordner/tief/\xe6\x97\xa5\xe6\x9c\xac.txt", "Japanisch\n");
  const fs::path package = MakePackage("paket");
  const auto result = OpenUnattended(package, Dir / "out folder/neu");
  EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
  ExpectSameFiles(Dir / "out folder/neu");
}

TEST_F(WineStub, WrongPasswordExtractsNothing) {
  Dir.Write("src/a.txt", "A\n");
  const fs::path package = MakePackage("paket");
  const auto wrong = OpenUnattended(package, Dir / "out", "Geheim-124");
  EXPECT_FALSE(wrong.TimedOut);
  EXPECT_NE(wrong.ExitCode, 0);
  EXPECT_FALSE(fs::exists(Dir / "out/a.txt"));
  // Dashes and blanks around the password do not count.
  EXPECT_EQ(OpenUnattended(package, Dir / "out", " Geheim123 ").ExitCode, 0);
  ExpectSameFiles(Dir / "out");
}

// Windows cannot hold these names: they land changed, and a list beside them says how.
TEST_F(WineStub, NamesWindowsCannotHoldAreChangedAndListed) {
  Dir.Write("src/aux.txt", "Ger\xc3\xa4t\n");
  Dir.Write("src/frage?.txt", "Frage\n");
  Dir.Write("src/ok.txt", "gut\n");
  const fs::path package = MakePackage("paket");
  const auto result = OpenUnattended(package, Dir / "out");
  EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
  EXPECT_EQ(ReadWholeFile(Dir / "out/aux_.txt"), "Ger\xc3\xa4t\n");
  EXPECT_EQ(ReadWholeFile(Dir / "out/frage_.txt"), "Frage\n");
  EXPECT_EQ(ReadWholeFile(Dir / "out/ok.txt"), "gut\n");
  const std::string list = ReadWholeFile(Dir / "out/Umbenannte Dateien.txt");
  EXPECT_NE(list.find("aux.txt  ->  aux_.txt"), std::string::npos) << list;
  EXPECT_NE(list.find("frage?.txt  ->  frage_.txt"), std::string::npos) << list;
  EXPECT_EQ(list.find("ok.txt"), std::string::npos) << list;
}

// The start file runs through the shell; a batch file writes where it ran.
TEST_F(WineStub, InstallerRunsItsStartFile) {
  const fs::path marker = Dir / "started.txt";
  const fs::path script = Dir.Write("src/setup.bat", "@echo off\r\necho %~dp0> \"" + WinePath(marker) + "\"\r\n");
  Dir.Write("src/daten.txt", "Daten\n");
  const fs::path package = MakePackage("setup", {"/II", "+", "/EX", script.string()});
  const auto result = RunStub(package, {"/p", kPassword});
  EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
  // The shell starts the script on its own; it may end after the stub.
  for (int i = 0; i < 600 && !fs::exists(marker); ++i) std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(fs::exists(marker));
  std::this_thread::sleep_for(200ms);
  const std::string folder = ReadWholeFile(marker);
  EXPECT_NE(folder.find(":\\"), std::string::npos) << folder;
  EXPECT_EQ(folder.find(WinePath(Dir.Path())), std::string::npos) << "not into the sources: " << folder;
}

// After an unattended opening the start file runs when /e or the parameter file asks for it.
TEST_F(WineStub, StartFileRunsWhenTheCommandLineAsks) {
  const fs::path script = Dir.Write("src/start.bat", "@echo off\r\necho gestartet> \"%~dp0gestartet.txt\"\r\n");
  const fs::path package = MakePackage("paket", {"/EX", script.string()});
  const auto params = [&](const std::string& name, const std::string& execute) {
    return WinePath(Dir.Write(name + ".ini", "[Params]\r\nPassword=" + std::string(kPassword) + "\r\nTarget=" +
                                                 WinePath(Dir / name) + "\r\nExecute=" + execute + "\r\n"));
  };
  struct Case {
    std::string Target;
    TArgs Arguments;
    bool Runs;
  };
  const std::vector<Case> cases = {
      {"e", {"/p", kPassword, "/t", WinePath(Dir / "e"), "/e"}, true},
      {"plain", {"/p", kPassword, "/t", WinePath(Dir / "plain")}, false},
      {"f1", {"/f", params("f1", "1")}, true},
      {"f0", {"/e", "/f", params("f0", "0")}, false},
  };
  for (const Case& c : cases) {
    const auto result = RunStub(package, c.Arguments);
    EXPECT_EQ(result.ExitCode, 0) << c.Target << result.Err;
    EXPECT_TRUE(fs::exists(Dir / c.Target / "start.bat")) << c.Target;
    const fs::path marker = Dir / c.Target / "gestartet.txt";
    // The shell starts the file on its own; a file that does not start leaves no trace.
    for (int i = 0; i < (c.Runs ? 600 : 30) && !fs::exists(marker); ++i) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(fs::exists(marker), c.Runs) << c.Target;
  }
}

// Cut or changed packages end with an error, never a crash or a hang.
TEST_F(WineStub, DamagedPackagesNeverCrashOrHang) {
  Dir.Write("src/a.txt", "Inhalt A\n");
  Dir.Write("src/b.bin", test::PseudoRandomBytes(70000, 3));
  const std::string bytes = ReadWholeFile(MakePackage("paket"));
  const size_t stub = fs::file_size(test::ProgramPath("SDFWin.dll"));
  const auto flipped = [&](size_t at) {
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 0x5a);
    return changed;
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"last byte cut", bytes.substr(0, bytes.size() - 1)},
      {"kind marker cut", bytes.substr(0, bytes.size() - 8)},
      {"layout cut", bytes.substr(0, bytes.size() - 18334)},
      {"into the sections", bytes.substr(0, bytes.size() - 18400)},
      {"records cut", bytes.substr(0, stub + 40)},
      {"stub alone", bytes.substr(0, stub + 2)},
      {"record byte flipped", flipped(stub + 60)},
      {"file data flipped", flipped(stub + 5000)},
      {"key table flipped", flipped(bytes.rfind("</Root>") - 20)},
  };
  for (const auto& [what, damaged] : cases) {
    const fs::path file = Dir.Write("damaged.exe", damaged);
    const auto result = OpenUnattended(file, Dir / "d");
    EXPECT_FALSE(result.TimedOut) << what;
    // 0 and 1 are the stub's own answers; a crash ends with an exception code.
    EXPECT_TRUE(result.ExitCode == 0 || result.ExitCode == 1) << what << ": " << result.ExitCode << result.Err;
  }
}

// The stub needs nothing but Windows: every DLL it imports is one of the system's own.
TEST(WineStubFile, ImportsOnlySystemLibraries) {
  const fs::path stub = test::ProgramPath("SDFWin.dll");
  const auto dump = RunProcess({PAKTON_MINGW_OBJDUMP, "-p", stub.string()});
  ASSERT_EQ(dump.ExitCode, 0) << dump.Err;
  const std::set<std::string> system = {"ADVAPI32.DLL", "BCRYPT.DLL",  "COMCTL32.DLL", "COMDLG32.DLL", "CRYPT32.DLL",
                                        "GDI32.DLL",    "KERNEL32.DLL", "MSIMG32.DLL", "MSVCRT.DLL",   "OLE32.DLL",
                                        "SHELL32.DLL",  "SHLWAPI.DLL",  "USER32.DLL",  "UXTHEME.DLL",  "WINMM.DLL",
                                        "WINTRUST.DLL", "OLEAUT32.DLL"};
  std::istringstream lines(dump.Out);
  int imports = 0;
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("DLL Name: ");
    if (at == std::string::npos) continue;
    std::string name = line.substr(at + 10);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    EXPECT_TRUE(system.count(name)) << name;
    ++imports;
  }
  EXPECT_GT(imports, 3);
  ::testing::Test::RecordProperty("StrippedSize", std::to_string(fs::file_size(stub)));
}

}  // namespace
}  // namespace pakton
