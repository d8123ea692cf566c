// The delivery of a wizard's package without a window: the mail and its composer's
// arguments, the QR code of a link read back by zbarimg, the usage log, the viewer form,
// a signing program of the user's choice, and whole runs that are cancelled, lose a file or
// meet a failing signing program.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TestSupport.h"
#include "creation/Outputs.h"
#include "creator/PackageCreation.h"
#include "creator/PackageMail.h"
#include "creator/QrCode.h"
#include "creator/SignTool.h"
#include "creator/UsageLog.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Process.h"

namespace pakton {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The link carries an ampersand, an underscore and a percent escape, so a QR code that changed or
// cut the query would not read back equal.
constexpr const char* kLink = "https://share.example.org/s/Ab3_x?dl=1&name=Paket%20A";

// Each row gives a body text and what MailBody must make of it. A link that the body does not name
// is put on a line of its own in front, while a body with %link% gets it only in the marked
// places, here twice in the third row. %qr% always leaves nothing behind, and it does not count as
// naming the link: the fourth row still gets the link line. %lvp% becomes the viewer addresses
// only when the content is in viewer form.
TEST(PackageMail, BodyPlaceholders) {
  struct Case {
    const char* Body;
    const char* Link;
    bool Viewer;
    std::string Expected;
  };
  // Two lines with one break between them and none at the end, since the expected text of the
  // %lvp% row is compared exactly.
  const std::string viewerLines =
      "Windows: https://www.velmora.example/pakton/viewer/windows\nMAC OS X: https://www.velmora.example/pakton/viewer/macos";
  const Case cases[] = {
      {"Hallo %link% und %qr%!", "", false, "Hallo  und !"},
      {"Hier ist es.", "https://l/1", false, "https://l/1\nHier ist es."},
      {"Laden: %link% (%link%)", "https://l/1", false, "Laden: https://l/1 (https://l/1)"},
      {"Bild %qr% fehlt", "https://l/1", false, "https://l/1\nBild  fehlt"},
      {"Viewer:\n%lvp%", "", true, "Viewer:\n" + viewerLines},
      {"Viewer: %lvp%.", "", false, "Viewer: ."},
  };
  for (const Case& c : cases) {
    TMailContent content{"/out/p.exe", c.Link, {}, c.Viewer};
    EXPECT_EQ(MailBody(c.Body, content), c.Expected) << c.Body;
  }
}

// Blanks around an address go, and an item that is empty after trimming is dropped, so doubled or
// trailing semicolons add no recipients.
TEST(PackageMail, RecipientsAreSplitAtSemicolonsAndTrimmed) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"anna@example.org; ;bob@example.org", {"anna@example.org", "bob@example.org"}},
      {" anna@example.org ;", {"anna@example.org"}},
      {"", {}},
      {"  ;  ", {}},
  };
  for (const auto& [text, parts] : cases) EXPECT_EQ(SplitRecipients(text), parts) << text;
}

TEST(PackageMail, ComposerGetsEveryFieldAndWhatToAttach) {
  const TMailFields fields{"anna@example.org; bob@example.org", "carl@example.org", "dora@example.org;--help",
                           "Grüße", "Ihr Paket %lvp%"};
  TMailContent content{"/out/paket.qlvp", "", {}, true};
  // Options come first and the To addresses last, as bare arguments. The body is computed with
  // MailBody, so this test shows that the draft uses the expanded text; whether the expansion is
  // right is settled in BodyPlaceholders.
  const std::vector<std::string> expected{
      "xdg-email", "--utf8", "--subject", "Grüße", "--body", MailBody(fields.Body, content), "--cc",
      "carl@example.org", "--bcc", "dora@example.org", "--attach", "/out/paket.qlvp", "anna@example.org",
      "bob@example.org"};
  EXPECT_EQ(MailArguments(PackageMailDraft(fields, content)), expected);

  // With a link the package stays at home: the QR picture goes along when there is one.
  content.Link = "https://l/1";
  // The content still names /out/paket.qlvp here, so the empty result comes from the link alone.
  EXPECT_TRUE(MailAttachments(content).empty());
  content.QrFile = "/out/paket.png";
  EXPECT_EQ(MailAttachments(content), std::vector<fs::path>{"/out/paket.png"});
}

// Needs the zbarimg program on the machine. The second link is 18 + 300 = 318 characters long,
// which makes the code much denser than the first one does.
TEST(QrCode, ZbarReadsTheLinkBack) {
  test::TTempDir dir;
  for (const std::string& link : {std::string(kLink), std::string("https://a.example/") + std::string(300, 'x')}) {
    // FreeQrCodePath looks at what is on disk, so the path has to be asked for after the previous
    // picture was saved. Asking for both paths first would give paket.png twice.
    const fs::path picture = FreeQrCodePath(dir / "paket.zip");
    SaveQrCodePng(link, picture);
    // With --raw zbarimg prints the data without the symbol type in front, and -q leaves out the
    // summary. What remains is the link and one line break.
    const TProcessResult read = RunProcess({"zbarimg", "--raw", "-q", picture.string()});
    ASSERT_EQ(read.ExitCode, 0) << read.Err;
    EXPECT_EQ(read.Out, link + "\n");
  }
  // The second picture took a free name beside the first.
  EXPECT_TRUE(fs::exists(dir / "paket.png"));
  EXPECT_TRUE(fs::exists(dir / "paket_1.png"));

  // The picture the result page shows, written as a plain PPM file.
  const TQrBitmap bitmap = QrCodeBitmap(kLink, 3);
  // Three bytes per pixel and no padding at the ends of rows. The PPM below relies on this,
  // because its pixel data follows the header as one unbroken run.
  ASSERT_EQ(bitmap.Rgb.size(), size_t(bitmap.Width) * size_t(bitmap.Height) * 3);
  // The string is built from iterators, so zero bytes in the pixels, which black modules consist
  // of, do not end it early.
  const std::string ppm = "P6\n" + std::to_string(bitmap.Width) + " " + std::to_string(bitmap.Height) + "\n255\n" +
                          std::string(bitmap.Rgb.begin(), bitmap.Rgb.end());
  const fs::path shown = dir.Write("shown.ppm", ppm);
  const TProcessResult read = RunProcess({"zbarimg", "--raw", "-q", shown.string()});
  EXPECT_EQ(read.Out, std::string(kLink) + "\n") << read.Err;
}

// The whole part counts days and the fraction is the share of the local day that has passed,
// written with the separator passed in.
TEST(UsageLog, DayNumbersInLocalTimeWithTheUsersSeparator) {
  test::TScopedEnv tz("TZ", "UTC");
  // The C library keeps the zone it has read, so it is told to read TZ again after each change.
  tzset();
  // Noon in UTC, whatever the zone of the machine. Half a day gives ,5 and six hours more give
  // 18/24 = .75.
  const auto noon = std::chrono::sys_days{std::chrono::year{2000} / 1 / 1} + 12h;
  EXPECT_EQ(DayNumberText(noon, ','), "36526,5");
  EXPECT_EQ(DayNumberText(noon + 6h, '.'), "36526.75");
  test::TScopedEnv berlin("TZ", "Europe/Berlin");
  tzset();
  // Berlin is one hour ahead of UTC in January, so the same instant is 13:00 there: 13/24 =
  // 0.541666..., rounded to ten decimals.
  EXPECT_EQ(DayNumberText(noon, ','), "36526,5416666667");
}

// With a limit of 3 and the days written as 4, 1, 5, 2, 3, the days 3, 4 and 5 must remain.
// Dropping whatever stands first in the file would leave 5, 2 and 3 instead.
TEST(UsageLog, KeepsTheNewestEntriesUpToTheLimit) {
  test::TTempDir dir;
  const TUsageLogSettings settings{dir.Path(), 3};
  const auto start = std::chrono::system_clock::now();
  // Out of order, so the oldest is found by its number, not by its place in the file.
  for (int day : {4, 1, 5, 2, 3})
    WriteUsageLog(settings, {start + std::chrono::days(day), "p" + std::to_string(day) + ".exe", "/out/", "Nein"}, ',');
  const TIniFile log = TIniFile::Load(dir / kUsageLogFile);
  std::vector<std::string> kept;
  // The section names are left open by this test: entries are recognised by their package name and
  // sorted, so their order in the file does not matter either.
  for (const std::string& section : log.ReadSections()) kept.push_back(log.ReadString(section, "Paketname", ""));
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"p3.exe", "p4.exe", "p5.exe"}));
  // The entries above pass in neither a computer name nor a user name, so the log has to find
  // these two itself.
  const std::string section = log.ReadSections().front();
  for (const char* key : {"Zeit", "Rechnername", "Nutzername", "Paket gespeichert in", "Kompression"})
    EXPECT_FALSE(log.ReadString(section, key, "").empty()) << key;
}

// The conversion overwrites the first 100 bytes with bars and keeps the other 4900, so the length
// stays 5000. It also takes the place of an older file with the target name.
TEST(ViewerForm, MovedMarkedAndNoLongerAProgram) {
  test::TTempDir dir;
  const std::string bytes = test::PseudoRandomBytes(5000, 7);
  const fs::path package = dir.Write("paket.exe", bytes);
  // The execute bits are set here so that the check for 0644 further down shows that the
  // conversion takes them away.
  fs::permissions(package, fs::perms(0755));
  dir.Write("paket.qlvp", "an older one");
  const fs::path viewer = ConvertToViewerForm(package);
  EXPECT_EQ(viewer, dir / "paket.qlvp");
  EXPECT_FALSE(fs::exists(package));
  EXPECT_EQ(ReadWholeFile(viewer), std::string(100, '|') + bytes.substr(100));
  EXPECT_EQ(fs::status(viewer).permissions() & fs::perms::all, fs::perms(0644));
  // The first conversion moved the package, so its old path no longer exists and a second call has
  // to throw.
  EXPECT_THROW(ConvertToViewerForm(package), EOutputError);
}

// Reports of a run without a window, cancelled when asked to be.
class TRecordingReporter final : public TPackageCreationReporter {
public:
  // Log lines, steps and error texts land in one list, so Has finds a message whichever way it was
  // reported.
  std::vector<std::string> Lines;
  // Has to be set before Run is called, since the run asks for it through CancelRequested while it
  // works.
  bool Cancel = false;

  void Log(const std::string& line) override { Lines.push_back(line); }
  void Step(const std::string& line) override { Lines.push_back(line); }
  void Progress(int) override {}
  void ShowError(const std::string& text) override { Lines.push_back(text); }
  void Done() override {}
  bool CancelRequested() const override { return Cancel; }
  // Looks for the part within single lines; a text spread over two reports is not found.
  bool Has(const std::string& part) const {
    return std::any_of(Lines.begin(), Lines.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; });
  }
};

// Every test gets its own folder with two sources, a folder for temporary files and one for the
// usage log. The out folder is not made here, so a run must create it for its target.
class WizardDelivery : public ::testing::Test {
protected:
  WizardDelivery() {
    Dir.Write("src/a.txt", "Inhalt A\n");
    Dir.Write("src/b.bin", test::PseudoRandomBytes(20000, 3));
    fs::create_directories(Dir / "tmp");
    fs::create_directories(Dir / "log");
  }

  // A complete input for a plain run: one password, a program as output, a usage log, and neither
  // signing nor mail. The tests change only what they are about.
  TPackageCreationInputs Inputs() const {
    TPackageCreationInputs inputs;
    inputs.Extractor = test::ProgramPath("SDF.dll");
    inputs.ThemeFile = test::SourceDataDir() / "themes/Standard.tsd";
    inputs.Theme.ReadFromFile(inputs.ThemeFile.string());
    inputs.Target = Dir / "out/paket.exe";
    inputs.SourceFiles = {(Dir / "src/a.txt").string(), (Dir / "src/b.bin").string()};
    inputs.InfoTextRtf = "{\\rtf1\\ansi Info}";
    inputs.Passwords = test::Secrets({kPassword});
    inputs.Output = TOutputForm::ofExe;
    inputs.UsageLog = TUsageLogSettings{Dir / "log", 10};
    return inputs;
  }

  // A signing program that records its arguments, then does what script says.
  fs::path SignTool(const std::string& script) const {
    // The blank in the file name makes a start fail if the path is split into words. Quoting "$@"
    // writes one line per argument even when an argument has blanks. The exit status is that of
    // the script, which runs last.
    const fs::path tool = Dir.Write("tools/sign tool", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + (Dir / "args").string() +
                                                           "\"\n" + script + "\n");
    fs::permissions(tool, fs::perms(0755));
    return tool;
  }

  // Lists what still lies in the folder that TMPDIR names; an empty result means that the run has
  // cleaned up after itself.
  std::vector<fs::path> TemporaryFiles() const {
    return {fs::directory_iterator(Dir / "tmp"), fs::directory_iterator()};
  }

  static constexpr const char* kPassword = "Kenn-Wort-4711";
  test::TTempDir Dir;
  // Takes its value from Dir, so it must stay declared after it. Members are destroyed in reverse,
  // which also brings the old TMPDIR back before the folder object goes.
  test::TScopedEnv FTemp{"TMPDIR", (Dir / "tmp").string()};
  TRecordingReporter Reporter;
};

// The command text is split into words with quotes respected, so "mein zert.pfx" arrives as one
// argument without its quotes, and the package path is added at the end.
TEST_F(WizardDelivery, TheSigningProgramGetsTheCommandsWordsAndThePackage) {
  TPackageCreationInputs inputs = Inputs();
  inputs.Signing = {true, SignTool("exit 0").string(), "sign /f \"mein zert.pfx\" /p Geheim77"};
  const TPackageCreationResult result = TPackageCreation(Reporter).Run(inputs);
  ASSERT_EQ(result.Outcome, TCreationOutcome::coMade);
  EXPECT_EQ(ReadWholeFile(Dir / "args"), "sign\n/f\nmein zert.pfx\n/p\nGeheim77\n" + (Dir / "out/paket.exe").string() + "\n");
  EXPECT_TRUE(Reporter.Has("Signiere Pakton Paket"));
  // The command line holds a password. The program must receive it, but no report may repeat it.
  EXPECT_FALSE(Reporter.Has("Geheim77"));
}

// Three ways for signing to go wrong, with the same outcome: a failed run, a message that names
// the cause, and neither a package nor a log entry left behind.
TEST_F(WizardDelivery, ASigningFailureFailsTheRunAndLeavesNoPackage) {
  struct Case {
    const char* What;
    std::string Script;
    bool Missing;
    const char* Message;
  };
  const Case cases[] = {
      {"fails", "exit 3", false, "Fehler: Das Signierprogramm ist mit Fehler 3 beendet worden"},
      {"cannot start", "", true, "Fehler: Das Signierprogramm kann nicht gestartet werden"},
      {"cuts the package", "truncate -s 1000 \"$6\"", false, "Fehler: Das Paket ist nach dem Signieren nicht mehr lesbar"},
  };
  for (const Case& c : cases) {
    // A reporter for each row, so that a message from an earlier row cannot satisfy the check of a
    // later one.
    TRecordingReporter reporter;
    TPackageCreationInputs inputs = Inputs();
    const fs::path tool = c.Missing ? Dir / "tools/fehlt" : SignTool(c.Script);
    // These are five words, so the package path is the sixth argument, the "$6" of the truncating
    // script. That script ends with status 0, and only reading the package again afterwards
    // reveals the damage.
    inputs.Signing = {true, tool.string(), "sign /f zert.pfx /p Geheim77"};
    const TPackageCreationResult result = TPackageCreation(reporter).Run(inputs);
    EXPECT_EQ(result.Outcome, TCreationOutcome::coFailed) << c.What;
    EXPECT_TRUE(reporter.Has(c.Message)) << c.What;
    EXPECT_FALSE(reporter.Has("Geheim77")) << c.What;
    EXPECT_FALSE(fs::exists(Dir / "out/paket.exe")) << c.What;
    EXPECT_FALSE(fs::exists(Dir / "log" / kUsageLogFile)) << c.What;
  }
  EXPECT_TRUE(TemporaryFiles().empty());
}

// The flag is already set when Run starts. Zip output and a mail are asked for so that there are
// later steps which could wrongly still happen.
TEST_F(WizardDelivery, ACancelledRunSkipsEveryLaterStep) {
  TPackageCreationInputs inputs = Inputs();
  inputs.Output = TOutputForm::ofZip;
  inputs.Mail = TMailFields{"anna@example.org", "", "", "Paket", "Text"};
  Reporter.Cancel = true;
  const TPackageCreationResult result = TPackageCreation(Reporter).Run(inputs);
  EXPECT_EQ(result.Outcome, TCreationOutcome::coCancelled);
  EXPECT_TRUE(result.Output.empty());
  EXPECT_FALSE(Reporter.Has("Komprimiere"));
  EXPECT_FALSE(Reporter.Has("E-Mail"));
  // Both the program and the archive are checked, because a zip run could leave either of them at
  // the target.
  EXPECT_FALSE(fs::exists(Dir / "out/paket.exe"));
  EXPECT_FALSE(fs::exists(Dir / "out/paket.zip"));
  EXPECT_FALSE(fs::exists(Dir / "log" / kUsageLogFile));
  EXPECT_TRUE(TemporaryFiles().empty());
}

// A source that cannot be found does not stop the run: the package is made without it, the report
// names the file and the outcome tells the difference from a clean run.
TEST_F(WizardDelivery, AFileLeftOutMakesThePackageWithErrors) {
  TPackageCreationInputs inputs = Inputs();
  inputs.SourceFiles.push_back((Dir / "src/gone.txt").string());
  const TPackageCreationResult result = TPackageCreation(Reporter).Run(inputs);
  EXPECT_EQ(result.Outcome, TCreationOutcome::coMadeWithErrors);
  EXPECT_EQ(result.Output, Dir / "out/paket.exe");
  EXPECT_TRUE(Reporter.Has("gone.txt"));
  const std::string log = ReadWholeFile(Dir / "log" / kUsageLogFile);
  EXPECT_NE(log.find("paket.exe"), std::string::npos);
  // The usage log is readable text, so the package's password must not get into it.
  EXPECT_EQ(log.find(kPassword), std::string::npos);
  EXPECT_TRUE(TemporaryFiles().empty());
}

}  // namespace
}  // namespace pakton
