// The installation: `cmake --install` into a private staging folder (DESTDIR), then the
// installed programs run from there against empty, private user and shared folders.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "TestSupport.h"
#include "documents/USDFThemeEx.h"
#include "package/PackageReader.h"
#include "platform/Stream.h"

namespace pakton {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// The keys of a desktop entry's main group.
std::map<std::string, std::string> DesktopEntry(const fs::path& file) {
  std::map<std::string, std::string> keys;
  std::istringstream lines(ReadWholeFile(file));
  bool inMainGroup = false;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] == '[') inMainGroup = line == "[Desktop Entry]";
    const size_t equals = line.find('=');
    if (inMainGroup && equals != std::string::npos)
      keys[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return keys;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream stream(text);
  for (std::string part; std::getline(stream, part, separator);)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

bool IsExecutable(const fs::path& file) {
  return fs::is_regular_file(file) && ::access(file.c_str(), X_OK) == 0;
}

class InstallTest : public ::testing::Test {
protected:
  InstallTest() {
    // The common data folder is private here too, should the shared themes folder be made.
    const TProcessResult install =
        RunProcess({PAKTON_CMAKE_COMMAND, "--install", PAKTON_BUILD_DIR, "--prefix", "/usr"},
                   {.Environment = {{"DESTDIR", Root.string()},
                                    {"PAKTON_COMMON_APPDATA", (Dir / "common").string()}},
                    .Timeout = 120s});
    EXPECT_EQ(install.ExitCode, 0) << install.Out << install.Err;
    // Staging into DESTDIR is no installation on this machine: no shared folder is made.
    EXPECT_FALSE(fs::exists(Dir / "common"));
  }

  // Manual pages print whole to the test.
  TProcessOptions Private() const {
    TProcessOptions options{.Environment = test::PrivateEnvironment(Dir.Path()), .WorkingDir = Dir.Path(), .Timeout = 300s};
    options.Environment.insert(options.Environment.end(), {{"MANPAGER", "cat"}, {"MANWIDTH", "200"}});
    return options;
  }

  // The program opens a package unattended into a new folder; true when both files came
  // out intact.
  bool Opens(Args argv) const {
    const fs::path out = Dir / ("out-" + std::to_string(++Openings));
    argv.insert(argv.end(), {"/p", "geheim", "/t", out.string()});
    RunProcess(argv, Private());
    return fs::exists(out / "a.txt") && fs::exists(out / "b.bin") &&
           ReadWholeFile(out / "a.txt") == "Inhalt A\n" && ReadWholeFile(out / "b.bin") == Binary;
  }

  test::TTempDir Dir;
  const fs::path Root = Dir / "root";
  const fs::path Usr = Root / "usr";
  const fs::path ProgramFolder = Usr / "lib/velmora-pakton";
  const std::string Binary = test::PseudoRandomBytes(150000, 7);
  mutable int Openings = 0;
};

TEST_F(InstallTest, PaktoncmdWithoutThemeUsesTheShippedStandardAndItsPackageOpens) {
  Dir.Write("src/a.txt", "Inhalt A\n");
  Dir.Write("src/b.bin", Binary);
  const fs::path package = Dir / "paket.exe";
  const auto programFiles = [this] {
    std::set<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(ProgramFolder)) files.insert(entry.path());
    return files;
  };
  const std::set<fs::path> programBefore = programFiles();
  const TProcessResult made = RunProcess(
      {(Usr / "bin/paktoncmd").string(), "/P", "geheim", "/T", package.string(), "/S", "src"},
      Private());
  ASSERT_EQ(made.ExitCode, 0) << made.Out << made.Err;
  EXPECT_EQ(made.Err, "");
  // The installed template for recipients on Windows puts a Windows program in front.
  const fs::path forWindows = Dir / "paket-win.exe";
  const TProcessResult madeForWindows = RunProcess({(Usr / "bin/paktoncmd").string(), "/P", "geheim", "/T",
                                                    forWindows.string(), "/OS", "windows", "/S", "src"},
                                                   Private());
  ASSERT_EQ(madeForWindows.ExitCode, 0) << madeForWindows.Out << madeForWindows.Err;
  EXPECT_EQ(ReadWholeFile(forWindows).substr(0, 2), "MZ");
  // The shared themes folder is made and stays empty: the default theme came from the
  // program folder, nothing was copied.
  EXPECT_TRUE(fs::is_directory(Dir / "common/VelmoraPakton4Themes"));
  EXPECT_TRUE(fs::is_empty(Dir / "common/VelmoraPakton4Themes"));
  // The user's folders are made where missing; the program folder is never written to.
  EXPECT_TRUE(fs::is_directory(Dir / "config/VelmoraSDF4"));
  EXPECT_EQ(programFiles(), programBefore);

  const std::string bytes = ReadWholeFile(package);
  TMemoryStream stream(bytes);
  TPackageReader reader(stream);
  TSDFThemeEx shipped;
  shipped.ReadFromFile(ProgramFolder / "Themes/Standard.tsd");
  ASSERT_EQ(reader.LayoutBlock().size(), sizeof(TSDFLayoutEx));
  EXPECT_EQ(std::memcmp(reader.LayoutBlock().data(), &shipped.Layout(), sizeof(TSDFLayoutEx)), 0);
  EXPECT_EQ(reader.ReadAttachment(reader.LogoFile()),
            ToBytes(ReadWholeFile(ProgramFolder / "Themes/Standard.bmp")));
  // The stub paktoncmd carries is the installed stub template.
  EXPECT_EQ(bytes.substr(0, static_cast<size_t>(reader.StubLength())),
            ReadWholeFile(ProgramFolder / "SDF.dll"));

  EXPECT_TRUE(Opens({package.string()}));
  // The viewer form: no longer a program, opened by the installed viewer.
  std::string viewerForm = bytes;
  viewerForm.replace(0, 100, std::string(100, '|'));
  const fs::path qlvp = Dir.Write("paket.qlvp", viewerForm);
  EXPECT_TRUE(Opens({(Usr / "bin/Pakton_Viewer").string(), qlvp.string()}));
}

TEST_F(InstallTest, DesktopEntriesIconsMimeTypesAndManPagesFitTheInstalledPrograms) {
  const fs::path share = Usr / "share";
  std::string mimePackages;
  for (const auto& file : fs::directory_iterator(share / "mime/packages"))
    mimePackages += ReadWholeFile(file.path());
  int entries = 0;
  for (const auto& file : fs::directory_iterator(share / "applications")) {
    ++entries;
    auto keys = DesktopEntry(file.path());
    const std::string what = file.path().filename().string();
    const auto exec = Split(keys["Exec"], ' ');
    ASSERT_FALSE(exec.empty()) << what;
    EXPECT_TRUE(IsExecutable(Usr / "bin" / exec[0])) << what << ": " << exec[0];
    EXPECT_TRUE(fs::exists(share / "icons/hicolor/scalable/apps" / (keys["Icon"] + ".svg")))
        << what;
    for (const std::string& type : Split(keys["MimeType"], ';')) {
      EXPECT_NE(mimePackages.find("type=\"" + type + "\""), std::string::npos) << type;
      std::string icon = type;
      icon[icon.find('/')] = '-';
      EXPECT_TRUE(fs::exists(share / "icons/hicolor/scalable/mimetypes" / (icon + ".svg")))
          << type;
    }
  }
  EXPECT_GE(entries, 1);

  // Every installed program has a man page that renders without a warning.
  int programs = 0;
  for (const auto& program : fs::directory_iterator(Usr / "bin")) {
    ++programs;
    const std::string name = program.path().filename().string();
    const fs::path page = share / "man/man1" / (name + ".1.gz");
    ASSERT_TRUE(fs::exists(page)) << name;
    const TProcessResult shown = RunProcess({"man", "--warnings", "-l", page.string()}, Private());
    EXPECT_EQ(shown.ExitCode, 0) << name;
    EXPECT_EQ(shown.Err, "") << name;
    EXPECT_NE(shown.Out.find("NAME"), std::string::npos) << name;
    EXPECT_NE(shown.Out.find(name + " - "), std::string::npos) << name;
  }
  EXPECT_GE(programs, 2);
}

}  // namespace
}  // namespace pakton
