// Whole-program runs: the real paktoncmd makes packages, the real stub inside each package
// opens them unattended, and outside tools check the archives.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "documents/USDFJobEx.h"

namespace pakton {
namespace {

using namespace std::chrono_literals;
using Args = std::vector<std::string>;
namespace fs = std::filesystem;

// Gives each test a folder of its own, which is also the working directory of the programs it
// starts, so relative paths in the arguments resolve there. The calls name no theme, so a
// Standard.tsd is put into the shared theme folder, the first place searched.
class CmdlineEndToEnd : public ::testing::Test {
protected:
  CmdlineEndToEnd() {
    Dir.Write("src/a.txt", "Hallo aus dem Paket\n");
    Dir.Write("src/b.bin", Binary);
    Dir.Write("list3.txt", "erstes\r\nzweites\r\ndrittes\r\n");
    fs::create_directories(Dir / "common/VelmoraPakton4Themes");
    fs::copy_file(test::SourceDataDir() / "themes/Standard.tsd",
                  Dir / "common/VelmoraPakton4Themes/Standard.tsd");
  }

  TProcessResult Paktoncmd(const Args& args) const {
    Args argv = {test::ProgramPath("paktoncmd").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, Options());
  }

  TProcessOptions Options() const {
    // The common folder leads to the theme copied by the constructor. The empty display variables
    // leave the programs no screen to open a window on.
    return {.Environment = {{"PAKTON_COMMON_APPDATA", (Dir / "common").string()},
                            {"XDG_CONFIG_HOME", (Dir / "config").string()},
                            {"XDG_DATA_HOME", (Dir / "data").string()},
                            {"DISPLAY", ""},
                            {"WAYLAND_DISPLAY", ""}},
            .WorkingDir = Dir.Path(),
            .Timeout = 300s};
  }

  // The package's own stub extracts it unattended; true when both files came out intact.
  bool Opens(const fs::path& package, const std::string& password) const {
    // Each opening gets a fresh folder; otherwise files from an earlier success would make a wrong
    // password look right. The counter is mutable because Opens is const.
    const fs::path out = Dir / ("out-" + std::to_string(++FOpenings));
    // The exit status is not looked at. The extracted files decide, and a wrong password shows as
    // missing or different files.
    RunProcess({package.string(), "/p", password, "/t", out.string()}, Options());
    std::error_code error;
    // The two exists calls come first so that a missing file gives false instead of being read,
    // and with an error_code they do not throw.
    return fs::exists(out / "a.txt", error) && fs::exists(out / "b.bin", error) &&
           ReadWholeFile(out / "a.txt") == "Hallo aus dem Paket\n" &&
           ReadWholeFile(out / "b.bin") == Binary;
  }

  // Splits at CR LF and returns complete lines only: a, CR LF, b gives just a, and an empty file
  // gives no lines. The line counts checked below therefore also show that the last line is
  // terminated.
  std::vector<std::string> Lines(const fs::path& file) const {
    std::vector<std::string> lines;
    const std::string text = ReadWholeFile(file);
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }

  test::TTempDir Dir;
  const std::string Binary = test::PseudoRandomBytes(200000, 5);
  mutable int FOpenings = 0;
};

struct TCommandCase {
  const char* What;
  Args Arguments;
  // 2 means the arguments were rejected, 1 that they passed but no package could be made, 0 that
  // the run succeeded.
  int Exit;
  const char* ErrorText;  // part of standard error, "" for none
  const char* Made;       // a file that must exist afterwards, "" for none
};

TEST_F(CmdlineEndToEnd, CommandLinesAcceptedAndRejected) {
  Dir.Write("b-list.txt", (Dir / "src/b.bin").string() + "\r\n");
  Dir.Write("tools/setup.sh", "echo\n");
  Dir.Write("tools/install", "#!/bin/sh\necho\n");
  // /PL makes a series, so the target p.exe comes out as p1.exe and onwards, while /P keeps the
  // name. Sum 30 names the same sources more than once and still passes. SA=0 gets through the
  // parser and fails only when the passwords are generated, hence 1 and not 2.
  const std::vector<TCommandCase> cases = {
      {"odd count", {"/P", "x", "/T"}, 2, "Einem Schalter fehlt der zugehörige Parameter!", ""},
      {"sum 13", {"/PL", "list3.txt", "/T", "s13/p.exe", "/S", "src"}, 0, "", "s13/p1.exe"},
      {"sum 6", {"/P", "x", "/T", "s6/p.exe"}, 2, "Ungültige Parameterkombination", ""},
      {"sum 22", {"/P", "x", "/T", "s22/p.exe", "/S", "src", "/S", "src"}, 2,
       "Ungültige Parameterkombination", ""},
      {"sum 30", {"/P", "x", "/T", "s30/p.exe", "/S", "src", "/S", "src", "/S", "src/a.txt"}, 0, "",
       "s30/p.exe"},
      {"zip target becomes exe", {"-p", "x", "-t", "z/paket.zip", "-s", "src"}, 0, "", "z/paket.exe"},
      {"ZIP in capitals", {"p", "x", "t", "zc/paket.exe", "s", "src", "c", "ZIP"}, 0, "",
       "zc/paket.zip"},
      {"SP not +", {"/P", "x", "/T", "sp/p.exe", "/S", "src", "/SP", "ja"}, 2,
       "Parameter für Speichere Pfadangaben fehlerhaft!", ""},
      {"II with a text file", {"/P", "x", "/T", "ii/p.exe", "/S", "src", "/II", "+", "/EX", "src/a.txt"},
       1, "Option Installer ist ausgewählt", ""},
      {"II with a shell script", {"/P", "x", "/T", "iish/p.exe", "/S", "src", "/II", "+", "/EX", "tools/setup.sh"},
       0, "", "iish/p.exe"},
      {"II with a #! file", {"/P", "x", "/T", "iiex/p.exe", "/S", "src", "/II", "+", "/EX", "tools/install"},
       0, "", "iiex/p.exe"},
      {"S and SL: 142", {"/P", "x", "/T", "ssl/p.exe", "/S", "src/a.txt", "/SL", "b-list.txt"}, 0, "",
       "ssl/p.exe"},
      {"unknown switch", {"/X", "7", "/P", "x", "/T", "u/p.exe", "/S", "src"}, 2,
       "Ungültiger Parameter: 7", ""},
      {"CLO db", {"/CLO", "db", "/P", "x", "/T", "clo/p.exe", "/S", "src"}, 0, "", "clo/p.exe"},
      {"CLO other", {"/CLO", "xx", "/P", "x", "/T", "clo2/p.exe", "/S", "src"}, 2,
       "Falscher Cloud Parameter!", ""},
      {"SA=0", {"/GEN", "n=2,c=8,P=b,SA=0", "/T", "sa0/p.exe", "/S", "src"}, 1,
       "Fehler beim Generieren der Passwortliste", ""},
  };
  for (const TCommandCase& c : cases) {
    const TProcessResult run = Paktoncmd(c.Arguments);
    EXPECT_EQ(run.ExitCode, c.Exit) << c.What << "\n" << run.Err;
    // An empty text is found at position 0 of any string, so for cases without an error this check
    // always passes and the next one does the work.
    EXPECT_NE(run.Err.find(c.ErrorText), std::string::npos) << c.What << "\n" << run.Err;
    if (*c.ErrorText == '\0') {
      EXPECT_EQ(run.Err, "") << c.What;
    }
    if (*c.Made) {
      EXPECT_TRUE(fs::exists(Dir / c.Made)) << c.What;
    }
  }
  EXPECT_FALSE(fs::exists(Dir / "s6/p.exe"));
  EXPECT_FALSE(fs::exists(Dir / "ii/p.exe"));
  // The S sources and the list's both went in.
  EXPECT_TRUE(Opens(Dir / "ssl/p.exe", "x"));
}

TEST_F(CmdlineEndToEnd, NoArgumentsDoesNothing) {
  // The parser by itself rejects an empty argument list with a message; the program ends quietly
  // with 0 instead.
  const TProcessResult run = Paktoncmd({});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out + run.Err, "");
}

TEST_F(CmdlineEndToEnd, InstallerWithBatchFileInCapitalsPasses) {
  Dir.Write("src/SETUP.BAT", "echo\r\n");
  // An extension in capitals must count as a batch file too. The same switches with src/a.txt as
  // the executable fail in the table above.
  const auto run = Paktoncmd({"/P", "x", "/T", "ii/p.exe", "/S", "src", "/II", "+", "/EX", "src/SETUP.BAT"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_TRUE(fs::exists(Dir / "ii/p.exe"));
}

TEST_F(CmdlineEndToEnd, SeriesFromListOpensEachWithItsOwnPasswordOnly) {
  const auto run = Paktoncmd({"/PLL", "list3.txt", "/T", "out/name.exe", "/S", "src"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find("Bearbeite: a.txt"), std::string::npos) << run.Out;
  const std::vector<std::string> passwords = {"erstes", "zweites", "drittes"};
  std::vector<std::string> expected;
  // A line of the .pll file is the full path of the package, eleven blanks and its password.
  for (size_t k = 1; k <= 3; ++k)
    expected.push_back((Dir / ("out/name" + std::to_string(k) + ".exe")).string() +
                       std::string(11, ' ') + passwords[k - 1]);
  EXPECT_EQ(Lines(Dir / "out/name.pll"), expected);
  for (size_t k = 1; k <= 3; ++k) {
    const fs::path package = Dir / ("out/name" + std::to_string(k) + ".exe");
    EXPECT_TRUE(Opens(package, passwords[k - 1])) << k;
    // k % 3 picks the password of the next package: index 1, zweites, for the first one, and back
    // to index 0, erstes, for the third.
    EXPECT_FALSE(Opens(package, passwords[k % 3])) << k;
  }
}

TEST_F(CmdlineEndToEnd, SeriesWrappedInZipOrCab) {
  auto run = Paktoncmd({"/PLL", "list3.txt", "/T", "zip/name.exe", "/S", "src", "/C", "zip"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const auto lines = Lines(Dir / "zip/name.pll");
  ASSERT_EQ(lines.size(), 3u);
  for (size_t k = 1; k <= 3; ++k) {
    const fs::path archive = Dir / ("zip/name" + std::to_string(k) + ".zip");
    EXPECT_EQ(RunProcess({"unzip", "-t", archive.string()}).ExitCode, 0) << archive;
    // The list has to name the archive and not the .exe, which must be gone once it has been
    // packed.
    EXPECT_TRUE(lines[k - 1].starts_with(archive.string() + std::string(11, ' ')));
    EXPECT_FALSE(fs::exists(Dir / ("zip/name" + std::to_string(k) + ".exe")));
  }
  run = Paktoncmd({"/PL", "list3.txt", "/T", "cab/name.exe", "/S", "src", "/C", "cab"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  for (size_t k = 1; k <= 3; ++k) {
    const fs::path archive = Dir / ("cab/name" + std::to_string(k) + ".cab");
    EXPECT_EQ(RunProcess({"cabextract", "-t", archive.string()}).ExitCode, 0) << archive;
  }
  EXPECT_FALSE(fs::exists(Dir / "cab/name.pll"));  // PL makes no list
}

// What a recipient on Linux does with a ZIP output: unzip it and start the package inside.
TEST_F(CmdlineEndToEnd, ZipOutputUnzipsToAPackageThatStarts) {
  const auto run = Paktoncmd({"/P", "Geheim-1", "/T", "zipped/Grüße.exe", "/S", "src", "/C", "zip"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const fs::path archive = Dir / "zipped/Grüße.zip";
  ASSERT_TRUE(fs::exists(archive));
  EXPECT_FALSE(fs::exists(Dir / "zipped/Grüße.exe"));

  // unzip writes names in the locale's character set.
  TProcessOptions unzipOptions = Options();
  unzipOptions.Environment.emplace_back("LC_ALL", "C.UTF-8");
  const auto unzipped = RunProcess({"unzip", "-q", archive.string(), "-d", (Dir / "unzipped").string()}, unzipOptions);
  ASSERT_EQ(unzipped.ExitCode, 0) << unzipped.Err;
  const fs::path package = Dir / "unzipped/Grüße.exe";
  ASSERT_TRUE(fs::exists(package));
  // The archive has to carry the execute bits, or the package could not be started straight after
  // unzipping.
  EXPECT_EQ(fs::status(package).permissions() & fs::perms::all, fs::perms(0755));
  EXPECT_TRUE(Opens(package, "Geheim-1"));
}

TEST_F(CmdlineEndToEnd, GeneratedPasswords) {
  auto run = Paktoncmd({"/GEN", "n=5,c=12,P=Bbn,SA=4", "/T", "gen/g.exe", "/S", "src"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const auto lines = Lines(Dir / "gen/g.pll");
  ASSERT_EQ(lines.size(), 5u);
  // Twelve characters in groups of four, with a dash between the groups and none at the end. The
  // chosen classes hold no blank, so what follows the last blank of the line is the whole
  // password.
  for (const std::string& line : lines)
    EXPECT_THAT(line.substr(line.rfind(' ') + 1),
                testing::MatchesRegex("[A-Za-z0-9]{4}-[A-Za-z0-9]{4}-[A-Za-z0-9]{4}"));
  const std::string first = lines[0].substr(lines[0].rfind(' ') + 1);
  EXPECT_TRUE(Opens(Dir / "gen/g1.exe", first));

  // SA takes just the first digit, so 12 means a dash after each character: six digits and five
  // dashes. With n=1 the package keeps the plain name g.exe without a number.
  run = Paktoncmd({"/GEN", "n=1,c=6,P=n,SA=12", "/T", "one/g.exe", "/S", "src"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_TRUE(fs::exists(Dir / "one/g.exe"));
  EXPECT_THAT(Lines(Dir / "one/g.pll").at(0), testing::MatchesRegex(".* [0-9](-[0-9]){5}"));

  // A count that is not a number is taken as 0. The run then succeeds without an error text,
  // leaving an empty list and no package.
  run = Paktoncmd({"/GEN", "n=viele,c=6", "/T", "none/g.exe", "/S", "src"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Err, "");
  EXPECT_TRUE(Lines(Dir / "none/g.pll").empty());
  EXPECT_FALSE(fs::exists(Dir / "none/g1.exe"));
}

TEST_F(CmdlineEndToEnd, SinglePackageWithGeneratedListAppended) {
  Dir.Write("keys.txt", "alt\r\n");
  // GENS puts all three passwords on one package, where GEN makes one package for each. APP adds
  // them to keys.txt below the line already there, and no p.pwl is written.
  const auto run = Paktoncmd({"/GENS", "n=3,c=10,P=b,APP=keys.txt", "/T", "gens/p.exe", "/S", "src"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const auto lines = Lines(Dir / "keys.txt");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "alt");
  EXPECT_FALSE(fs::exists(Dir / "gens/p.pwl"));
  // Starts at 1 to pass over the old line alt.
  for (size_t i = 1; i < 4; ++i) EXPECT_TRUE(Opens(Dir / "gens/p.exe", lines[i])) << lines[i];
}

TEST_F(CmdlineEndToEnd, JobPasswordIsACommaText) {
  TSDFJobEx job;
  job.Theme()->ReadFromFile(test::SourceDataDir() / "themes/Standard.tsd");
  job.SetTargetFile((Dir / "job/paket.exe").string());
  job.SetFilesToProcess({(Dir / "src/a.txt").string(), (Dir / "src/b.bin").string()});
  job.SetWerbeTextFile((test::SourceDataDir() / "dummy.rtf").string());
  // The blank splits the text into two passwords. Each of them opens the package, while the text
  // as a whole does not.
  job.SetPassword("one two");
  job.WriteToFile(Dir / "job.jsd");
  const auto run = Paktoncmd({"/J", "job.jsd"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_TRUE(Opens(Dir / "job/paket.exe", "one"));
  EXPECT_TRUE(Opens(Dir / "job/paket.exe", "two"));
  EXPECT_FALSE(Opens(Dir / "job/paket.exe", "one two"));
}

TEST_F(CmdlineEndToEnd, SilentModePrintsNothingAndTellsByExitStatus) {
  auto run = Paktoncmd({"/SI", "+", "/P", "x", "/T", "si/p.exe", "/S", "src"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out + run.Err, "");
  EXPECT_TRUE(fs::exists(Dir / "si/p.exe"));
  // Password and target alone make 6, so the parser rejects the call, again without a word.
  run = Paktoncmd({"-si", "+", "/P", "x", "/T", "si/q.exe"});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Out + run.Err, "");
  // The parser does not check whether a source exists, so this call passes it and fails later,
  // while the package is being made: 1 and not 2.
  run = Paktoncmd({"/SI", "+", "/P", "x", "/T", "si/r.exe", "/S", "nothing"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out + run.Err, "");
}

}  // namespace
}  // namespace pakton
