// VMPSHL4 as the file managers run it: registered into private XDG folders, its menu
// entries' command lines expanded as each file manager expands them, and the selection
// file the wizard receives compared byte for byte.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "CommandLines.h"
#include "TestSupport.h"

namespace pakton {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::TArgs;

constexpr std::string_view kOurThunarId = "<unique-id>velmora-pakton-4</unique-id>";
const std::string kUserAction =
    "<action>\n\t<icon>utilities-terminal</icon>\n\t<name>Terminal hier</name>\n"
    "\t<unique-id>1700000000000000-1</unique-id>\n\t<command>exo-open --launch TerminalEmulator %f</command>\n"
    "\t<description>Eigene Aktion</description>\n\t<patterns>*</patterns>\n\t<directories/>\n</action>\n";
const std::string kUserThunarFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n" + kUserAction + "</actions>\n";

// Names that break naive command lines.
const std::vector<std::string> kAwkwardNames = {
    "a b.txt", "it's \"so\".txt", "$HOME und `x`.txt", "Ärger über Öl.txt", "-n", "back\\slash & %F;.txt"};

std::string SelectionBytes(const std::vector<std::string>& paths) {
  std::string bytes = "\xEF\xBB\xBFPakton 4\r\n";
  for (const std::string& path : paths) bytes += path + "\r\n";
  return bytes;
}

// The value of key in group of a key file, unescaped.
std::string KeyValue(const fs::path& file, std::string_view group, std::string_view key) {
  std::istringstream lines(ReadWholeFile(file));
  bool inGroup = false;
  for (std::string line; std::getline(lines, line);) {
    const std::string_view text = line;
    if (text.starts_with('[')) {
      inGroup = text.substr(1, text.size() - 2) == group && text.ends_with(']');
    } else if (inGroup && text.starts_with(key) && text.substr(key.size()).starts_with('=')) {
      return test::KeyFileUnescaped(text.substr(key.size() + 1));
    }
  }
  return {};
}

size_t Count(std::string_view text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class ShellExtTest : public ::testing::Test {
protected:
  ShellExtTest() {
    for (const char* folder : {"home", "capture", "files", "etc"}) fs::create_directories(Dir / folder);
  }

  TProcessOptions Private() const {
    return {.Environment = test::PrivateEnvironment(Dir.Path()), .WorkingDir = Dir / "files", .Timeout = 120s};
  }

  TProcessResult Run(const TArgs& argv, TProcessOptions options) const { return RunProcess(argv, options); }
  TProcessResult Shellext(const TArgs& arguments) const {
    TArgs argv{test::ProgramPath("VMPSHL4").string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return Run(argv, Private());
  }

  // The machine's settings name a stand-in wizard that keeps the selection file it gets
  // and removes it, as the wizard does.
  void UseRecordingWizard() const {
    const fs::path wizard = Dir.Write("wizard/paktonpack",
                                      "#!/bin/sh\ncp \"$1\" '" + (Dir / "capture/.part").string() + "' && mv '" +
                                          (Dir / "capture/.part").string() + "' '" + (Dir / "capture/got").string() +
                                          "'\nrm -f \"$1\"\n");
    fs::permissions(wizard, fs::perms(0755));
    Dir.Write("etc/registry.ini", "[Software\\Ostrel\\VelmoraP4]\nPath=" + wizard.string() + "\n");
  }

  // What the stand-in wizard received, waiting for it since it runs detached; a wizard that
  // should not start gets a short patience.
  std::optional<std::string> Received(std::chrono::milliseconds patience = 30s) const {
    const fs::path got = Dir / "capture/got";
    for (auto waited = 0ms; waited < patience && !fs::exists(got); waited += 10ms) std::this_thread::sleep_for(10ms);
    if (!fs::exists(got)) return std::nullopt;
    std::string bytes = ReadWholeFile(got);
    fs::remove(got);
    return bytes;
  }

  std::vector<fs::path> TemporaryFiles() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(Dir / "tmp")) files.push_back(entry.path());
    return files;
  }

  std::vector<std::string> AwkwardFiles() const {
    std::vector<std::string> paths;
    for (const std::string& name : kAwkwardNames) paths.push_back(Dir.Write("files/" + name, name).string());
    return paths;
  }

  test::TTempDir Dir;
};

struct TMenuPlaces {
  const char* Name;
  std::vector<std::string> Flags;
  fs::path Data, Config;
  bool Nautilus;
};

// For one user and for all users: the files parse with the freedesktop tools, registering
// twice leaves one entry, unregistering takes out ours and nothing else.
TEST_F(ShellExtTest, RegisterAndUnregister) {
  const TMenuPlaces places[] = {{"user", {}, Dir / "data", Dir / "config", true},
                                {"system", {"--system"}, Dir / "system-data", Dir / "system-config", false}};
  for (const TMenuPlaces& place : places) {
    SCOPED_TRACE(place.Name);
    const fs::path dolphin = place.Data / "kio/servicemenus/velmora-pakton.desktop";
    const fs::path nautilus = place.Data / "nautilus/scripts/Velmora Pakton Paket...";
    const fs::path nemo = place.Data / "nemo/actions/velmora-pakton.nemo_action";
    const fs::path thunar = place.Config / "Thunar/uca.xml";
    // Other programs' entries and the user's own action.
    const std::vector<fs::path> others = {Dir.Write(place.Data / "kio/servicemenus/other.desktop", "x"),
                                          Dir.Write(place.Data / "nautilus/scripts/Other", "x"),
                                          Dir.Write(place.Data / "nemo/actions/other.nemo_action", "x")};
    Dir.Write(thunar, kUserThunarFile);

    TArgs registering{"--register"}, unregistering{"--unregister"};
    registering.insert(registering.end(), place.Flags.begin(), place.Flags.end());
    unregistering.insert(unregistering.end(), place.Flags.begin(), place.Flags.end());
    for (int round = 0; round < 2; ++round) {
      const TProcessResult result = Shellext(registering);
      ASSERT_EQ(result.ExitCode, 0) << result.Err;
    }

    const TProcessResult validate = Run({"desktop-file-validate", "--no-hints", dolphin.string()}, Private());
    EXPECT_EQ(validate.ExitCode, 0) << validate.Out << validate.Err;
    EXPECT_EQ(validate.Out + validate.Err, "");
    EXPECT_EQ(::access(dolphin.c_str(), X_OK), 0) << "Dolphin runs only service menus that may be run";
    EXPECT_EQ(KeyValue(dolphin, "Desktop Action VelmoraPakton", "Name"), "Velmora Pakton Paket...");
    EXPECT_EQ(KeyValue(dolphin, "Desktop Entry", "MimeType"), "application/octet-stream;inode/directory;");
    EXPECT_EQ(KeyValue(dolphin, "Desktop Entry", "NoDisplay"), "true");

    EXPECT_EQ(KeyValue(nemo, "Nemo Action", "Name"), "Velmora Pakton Paket...");
    EXPECT_EQ(KeyValue(nemo, "Nemo Action", "Comment"), "Velmora Pakton Paket erstellen");
    EXPECT_EQ(KeyValue(nemo, "Nemo Action", "Selection"), "notnone");
    EXPECT_EQ(KeyValue(nemo, "Nemo Action", "Extensions"), "any;");

    EXPECT_EQ(fs::exists(nautilus), place.Nautilus);
    if (place.Nautilus) {
      EXPECT_EQ(::access(nautilus.c_str(), X_OK), 0);
      EXPECT_EQ(Run({"sh", "-n", nautilus.string()}, Private()).ExitCode, 0);
    }

    const TProcessResult xml = Run({"xmllint", "--noout", thunar.string()}, Private());
    EXPECT_EQ(xml.ExitCode, 0) << xml.Err;
    const std::string actions = ReadWholeFile(thunar);
    EXPECT_EQ(Count(actions, kOurThunarId), 1u);
    EXPECT_NE(actions.find(kUserAction), std::string::npos) << actions;
    EXPECT_NE(actions.find("<description>Velmora Pakton Paket erstellen</description>"), std::string::npos);

    for (int round = 0; round < 2; ++round) {
      const TProcessResult result = Shellext(unregistering);
      ASSERT_EQ(result.ExitCode, 0) << result.Err;
    }
    EXPECT_FALSE(fs::exists(dolphin));
    EXPECT_FALSE(fs::exists(nautilus));
    EXPECT_FALSE(fs::exists(nemo));
    EXPECT_EQ(ReadWholeFile(thunar), kUserThunarFile);
    for (const fs::path& other : others) EXPECT_TRUE(fs::exists(other)) << other;
  }
}

// A user without an action file of their own keeps the system's actions in Thunar's menu.
TEST_F(ShellExtTest, AUsersFirstThunarFileStartsFromTheSystems) {
  Dir.Write("config-dirs/Thunar/uca.xml", kUserThunarFile);
  ASSERT_EQ(Shellext({"--register"}).ExitCode, 0);
  const std::string actions = ReadWholeFile(Dir / "config/Thunar/uca.xml");
  EXPECT_NE(actions.find(kUserAction), std::string::npos);
  EXPECT_EQ(Count(actions, kOurThunarId), 1u);
  EXPECT_EQ(ReadWholeFile(Dir / "config-dirs/Thunar/uca.xml"), kUserThunarFile);
}

TEST_F(ShellExtTest, ADamagedThunarFileIsLeftAlone) {
  Dir.Write("config/Thunar/uca.xml", "<actions>\n<action>");
  const TProcessResult result = Shellext({"--register"});
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_NE(result.Err.find("uca.xml"), std::string::npos) << result.Err;
  EXPECT_EQ(ReadWholeFile(Dir / "config/Thunar/uca.xml"), "<actions>\n<action>");
}

// Only root registers for every user.
TEST_F(ShellExtTest, AllUsersNeedRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  TProcessOptions options = Private();
  options.WorkingDir = "/";
  const TProcessResult result = Run({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                     test::ProgramPath("VMPSHL4").string(), "--register", "--system"},
                                    options);
  EXPECT_EQ(result.ExitCode, 1) << result.Err;
  EXPECT_NE(result.Err.find("root"), std::string::npos) << result.Err;
  EXPECT_FALSE(fs::exists(Dir / "system-data"));
}

// Each entry's command line as its file manager expands it, for names with blanks, quotes,
// "$", umlauts and a leading "-": the wizard gets exactly these paths.
TEST_F(ShellExtTest, EachEntryHandsOverTheSelectionExactly) {
  UseRecordingWizard();
  ASSERT_EQ(Shellext({"--register"}).ExitCode, 0);
  const std::vector<std::string> paths = AwkwardFiles();
  // Nemo puts the quote its action asks for around each address, and nothing else.
  const std::string quoteKey = KeyValue(Dir / "data/nemo/actions/velmora-pakton.nemo_action", "Nemo Action", "Quote");
  const std::string nemoQuote = quoteKey == "double" ? "\"" : quoteKey == "single" ? "'" : "";
  TArgs uris, quotedPaths, quotedUris;
  for (const std::string& path : paths) {
    uris.push_back(test::GioUri(path));
    quotedPaths.push_back(test::GShellQuote(path));
    quotedUris.push_back(nemoQuote + test::GioUri(path) + nemoQuote);
  }
  auto joined = [](const TArgs& words) {
    std::string line;
    for (const std::string& word : words) {
      if (!line.empty()) line += ' ';
      line += word;
    }
    return line;
  };

  const std::string dolphinExec =
      KeyValue(Dir / "data/kio/servicemenus/velmora-pakton.desktop", "Desktop Action VelmoraPakton", "Exec");
  const std::string nemoExec = KeyValue(Dir / "data/nemo/actions/velmora-pakton.nemo_action", "Nemo Action", "Exec");
  const std::string thunarCommand = [&] {
    const std::string actions = ReadWholeFile(Dir / "config/Thunar/uca.xml");
    const size_t at = actions.find(kOurThunarId);
    const size_t open = actions.find("<command>", at) + 9;
    std::string command = actions.substr(open, actions.find("</command>", open) - open);
    return test::XmlUnescaped(command);
  }();
  const struct {
    const char* Name;
    TArgs Argv;
  } entries[] = {
      {"Dolphin, addresses", test::ExpandDesktopExec(dolphinExec, uris)},
      {"Dolphin, paths", test::ExpandDesktopExec(dolphinExec, paths)},
      {"Nemo", test::SplitCommandLine(test::Replaced(nemoExec, "%U", joined(quotedUris)))},
      {"Thunar", test::SplitCommandLine(test::Replaced(thunarCommand, "%F", joined(quotedPaths)))},
  };
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.Name);
    ASSERT_FALSE(entry.Argv.empty());
    EXPECT_EQ(entry.Argv[0], test::ProgramPath("VMPSHL4").string());
    const TProcessResult result = Run(entry.Argv, Private());
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(Received(), SelectionBytes(paths));
  }
  EXPECT_TRUE(TemporaryFiles().empty());
}

// The Nautilus script, run as Nautilus runs it: the addresses in its variables, the names
// as arguments, the folder as working folder; an older Nautilus sets only the arguments.
TEST_F(ShellExtTest, NautilusScriptHandsOverTheSelectionExactly) {
  UseRecordingWizard();
  ASSERT_EQ(Shellext({"--register"}).ExitCode, 0);
  const std::vector<std::string> paths = AwkwardFiles();
  std::string uris, pathLines;
  for (const std::string& path : paths) {
    uris += test::GioUri(path) + "\n";
    pathLines += path + "\n";
  }
  TArgs argv{(Dir / "data/nautilus/scripts/Velmora Pakton Paket...").string()};
  argv.insert(argv.end(), kAwkwardNames.begin(), kAwkwardNames.end());

  TProcessOptions withVariables = Private();
  withVariables.Environment.insert(withVariables.Environment.end(),
                                   {{"NAUTILUS_SCRIPT_SELECTED_URIS", uris},
                                    {"NAUTILUS_SCRIPT_SELECTED_FILE_PATHS", pathLines},
                                    {"NAUTILUS_SCRIPT_CURRENT_URI", test::GioUri((Dir / "files").string())}});
  for (const TProcessOptions& options : {withVariables, Private()}) {
    const TProcessResult result = Run(argv, options);
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(Received(), SelectionBytes(paths));
  }
}

// Items the wizard cannot take are named; with nothing left nothing starts.
TEST_F(ShellExtTest, NothingLocalStartsNothingAndIsNamed) {
  UseRecordingWizard();
  const TProcessResult result = Shellext({"--", "sftp://host/home/ann/a.txt", "trash:///b.txt"});
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_NE(result.Err.find("sftp://host/home/ann/a.txt"), std::string::npos) << result.Err;
  EXPECT_NE(result.Err.find("trash:///b.txt"), std::string::npos) << result.Err;
  EXPECT_EQ(Shellext({}).ExitCode, 0);
  EXPECT_EQ(Received(500ms), std::nullopt);
  EXPECT_TRUE(TemporaryFiles().empty());

  const std::string local = Dir.Write("files/c.txt", "c").string();
  EXPECT_EQ(Shellext({"smb://server/share/d", local}).ExitCode, 0);
  EXPECT_EQ(Received(), SelectionBytes({local}));
}

// A copy of the program with no wizard beside it and none in the settings: the failure
// message on standard error (there is no display), exit code 1, no file left behind.
TEST_F(ShellExtTest, NoWizardFailsWithTheMessage) {
  const fs::path lonely = Dir / "lonely/VMPSHL4";
  fs::create_directories(lonely.parent_path());
  fs::copy_file(test::ProgramPath("VMPSHL4"), lonely);
  const TProcessResult result = Run({lonely.string(), Dir.Write("files/a.txt", "a").string()}, Private());
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_NE(result.Err.find("Fehler beim Ausführen von Velmora Pakton."), std::string::npos) << result.Err;
  EXPECT_TRUE(TemporaryFiles().empty());
  EXPECT_EQ(Shellext({"--bogus"}).ExitCode, 2);
  EXPECT_EQ(Shellext({"--register", "--everyone"}).ExitCode, 2);
}

// The processes whose environment holds entry, with their command lines.
std::vector<std::pair<pid_t, TArgs>> ProcessesWith(const std::string& entry) {
  std::vector<std::pair<pid_t, TArgs>> found;
  for (const auto& process : fs::directory_iterator("/proc")) {
    const std::string name = process.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    try {
      const std::string environment = ReadWholeFile(process.path() / "environ");
      if (environment.find(entry + '\0') == std::string::npos) continue;
      const std::string stat = ReadWholeFile(process.path() / "stat");
      if (stat.find(") Z") != std::string::npos) continue;  // ended, not yet reaped
      TArgs argv;
      std::istringstream parts(ReadWholeFile(process.path() / "cmdline"));
      for (std::string part; std::getline(parts, part, '\0');) argv.push_back(part);
      found.emplace_back(std::stoi(name), argv);
    } catch (const EFileError&) {
      // gone meanwhile
    }
  }
  return found;
}

// End to end with the real wizard, offscreen: VMPSHL4 with three files starts it with the
// selection file, and the wizard takes the file and removes it.
TEST_F(ShellExtTest, TheWizardStartsWithTheSelectionAndRemovesIt) {
  TProcessOptions options = Private();
  options.Environment.emplace_back("QT_QPA_PLATFORM", "offscreen");
  const TArgs files = {Dir.Write("files/eins.txt", "1").string(), Dir.Write("files/zwei drei.txt", "23").string(),
                       Dir.Write("files/Grüße.txt", "4").string()};
  // The wizard keeps the standard error it inherits open as long as it runs.
  TArgs argv{"sh", "-c", "exec \"$0\" \"$@\" 2>\"$HOME/err\"", test::ProgramPath("VMPSHL4").string()};
  argv.insert(argv.end(), files.begin(), files.end());
  const TProcessResult result = Run(argv, options);
  ASSERT_EQ(result.ExitCode, 0) << ReadWholeFile(Dir / "home/err");

  const std::string marker = "HOME=" + (Dir / "home").string();
  const std::string wizardPath = test::ProgramPath("paktonpack").string();
  std::optional<std::pair<pid_t, TArgs>> wizard;
  for (auto waited = 0ms; waited < 60s; waited += 20ms) {
    for (const auto& process : ProcessesWith(marker))
      if (!process.second.empty() && process.second[0] == wizardPath) wizard = process;
    if (wizard && TemporaryFiles().empty()) break;
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(wizard) << "the wizard did not start";
  ASSERT_EQ(wizard->second.size(), 2u);
  const fs::path selection = wizard->second[1];
  EXPECT_EQ(selection.parent_path(), Dir / "tmp");
  EXPECT_TRUE(selection.filename().string().starts_with("VLS")) << selection;
  EXPECT_TRUE(TemporaryFiles().empty()) << "the wizard left its selection file";

  ::kill(wizard->first, SIGTERM);
  for (auto waited = 0ms; waited < 30s && !ProcessesWith(marker).empty(); waited += 20ms)
    std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(ProcessesWith(marker).empty());
}

}  // namespace
}  // namespace pakton
