/*
 * Runs whole package creations in a temporary folder and judges them by the files left behind and
 * by what a recording reporter was told. ThemeRun and Plan build the inputs, Run executes them,
 * and Opens unpacks a result with a password to compare it with the sources. The reporter also
 * plays the user: it can request cancel at a chosen log line or after a package is done, which
 * lets the tests stop a run at an exact point. A derived fixture adds a signer and checks the
 * signatures.
 */
#include "creation/CreationRun.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>

#include "FileCallFaults.h"
#include "TestCertificates.h"
#include "TestSupport.h"
#include "package/FileRecords.h"
#include "package/KeyTable.h"
#include "package/PackageReader.h"
#include "signing/SignatureCheck.h"

namespace pakton {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Keeps everything a run reports; a front end without a screen.
class TRecordingReporter : public TCreationReporter {
public:
  void Log(const std::string& line) override {
    Logged.push_back(line);
    // Cancel latches: once set, later lines leave it set until a test resets the reporter. The
    // default empty CancelAtLine would match an empty log line only.
    Cancel = Cancel || line == CancelAtLine;
  }
  void Progress(int percent) override { Percents.push_back(percent); }
  void ShowError(const std::string& text) override { Errors.push_back(text); }
  void Done() override {
    ++DoneCount;
    // Called by the run when a package's progress ends, so a request raised here falls between the
    // finished package and whatever the run does next.
    Cancel = Cancel || CancelWhenDone;
  }
  bool CancelRequested() const override { return Cancel; }

  size_t Count(const std::string& line) const {
    return static_cast<size_t>(std::count(Logged.begin(), Logged.end(), line));
  }

  Lines Logged;
  std::vector<int> Percents;
  Lines Errors;
  int DoneCount = 0;
  bool Cancel = false;
  bool CancelWhenDone = false;  // as if Ctrl-C came just after a package was written
  std::string CancelAtLine;  // as if Ctrl-C came when this line was shown
};

class CreationRunTest : public ::testing::Test {
protected:
  // Writes the stub, both sources and the text file anew on each call and targets out/name.exe.
  // The out folder is not created here, so the run has to make it when a test has not done so.
  TCreationInputs ThemeRun(TPasswordPlan plan) const {
    TThemeModeInputs theme;
    theme.Target = Dir / "out/name.exe";
    theme.SourceFiles = {Dir.Write("src/a.txt", "Inhalt A").string(),
                         Dir.Write("src/b.bin", Binary).string()};
    theme.RichTextFile = Dir.Write("info.rtf", "{\\rtf1 Info}").string();
    return {Dir.Write("stub.bin", "STUB-PROGRAM"), {}, std::move(theme), std::move(plan)};
  }

  // Sets just the passwords and the series switch; list writing, numbering and the append file
  // keep the plan's defaults unless a test changes them.
  static TPasswordPlan Plan(Lines passwords, bool series) {
    TPasswordPlan plan;
    plan.Passwords = test::Secrets(passwords);
    plan.Series = series;
    return plan;
  }

  // A new TCreationRun for each call, so that nothing but Reporter and the files carries over
  // between runs. Exceptions pass through to the test.
  bool Run(const TCreationInputs& inputs) {
    TCreationRun run(Reporter);
    return run.Run(inputs);
  }

  // Opens the package as the stub does; true when the password opens it and both
  // sources come back unchanged.
  bool Opens(const fs::path& package, const std::string& password) const {
    TFileStream stream(package, TFileMode::fmOpenRead);
    TPackageReader reader(stream);
    // The key table yields the master key if the password fits one of its entries; a wrong
    // password gives no key and ends here, before anything is extracted.
    const auto key = FindMasterKey(reader.KeyTable(), password);
    if (!key) return false;
    // Every opening gets a folder of its own (opened-1, opened-2, ...), so files from an earlier
    // extraction cannot make the comparison succeed.
    const fs::path out = Dir / ("opened-" + std::to_string(++Openings));
    ExtractRecords(reader, *key, out);
    return ReadWholeFile(out / "a.txt") == "Inhalt A" && ReadWholeFile(out / "b.bin") == Binary;
  }

  // Returns the lines ended by CR LF, without the line end. Text after the last CR LF is dropped:
  // "a\r\nb" gives just "a", so a list whose last line is not ended fails the comparison.
  Lines FileLines(const fs::path& file) const {
    Lines lines;
    const std::string text = ReadWholeFile(file);
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }

  std::string Out(const std::string& name) const { return (Dir / "out" / name).string(); }

  test::TTempDir Dir;
  const std::string Binary = test::PseudoRandomBytes(70000, 3);
  TRecordingReporter Reporter;
  // Mutable because Opens is const but has to count.
  mutable int Openings = 0;
};

// The blanks between package path and password in a series list. With an empty password the line
// ends in these blanks.
const std::string kGap(11, ' ');

TEST_F(CreationRunTest, SeriesMakesOnePackagePerPasswordAndListsEachOutput) {
  // Numbers follow the position in the password list, not the count of packages made: the empty
  // second password uses up name2.exe, so the third still gets name3.exe.
  TPasswordPlan plan = Plan({"erstes", "", "drittes"}, true);
  plan.WriteList = true;
  ASSERT_TRUE(Run(ThemeRun(plan)));

  EXPECT_TRUE(Opens(Out("name1.exe"), "erstes"));
  EXPECT_FALSE(Opens(Out("name1.exe"), "drittes"));
  EXPECT_TRUE(Opens(Out("name3.exe"), "drittes"));
  EXPECT_FALSE(Opens(Out("name3.exe"), "erstes"));
  // An empty password makes no package, yet keeps its line.
  EXPECT_FALSE(fs::exists(Out("name2.exe")));
  EXPECT_EQ(FileLines(Dir / "out/name.pll"),
            (Lines{Out("name1.exe") + kGap + "erstes", Out("name2.exe") + kGap,
                   Out("name3.exe") + kGap + "drittes"}));

  for (const char* line : {"Paket 1 von 3: name1.exe", "Paket 2 von 3: name2.exe",
                           "Paket 3 von 3: name3.exe", "Bearbeite: a.txt", "Bearbeite: b.bin"})
    EXPECT_GE(Reporter.Count(line), 1u) << line;
  // Two, not three: the end of a package is reported for those really made.
  EXPECT_EQ(Reporter.Count("Fertig"), 2u);
  EXPECT_EQ(Reporter.DoneCount, 2);
  EXPECT_TRUE(Reporter.Errors.empty());
  ASSERT_FALSE(Reporter.Percents.empty());
  EXPECT_EQ(Reporter.Percents.front(), 0);
  // The bar's consumer may rely on values from 0 to 100, starting at 0.
  for (const int percent : Reporter.Percents) EXPECT_TRUE(percent >= 0 && percent <= 100) << percent;
}

TEST_F(CreationRunTest, UnnumberedSeriesAndNoListUnlessAsked) {
  TPasswordPlan plan = Plan({"nur"}, true);
  // Without numbering the target name is used as it stands, which suits a series of one password.
  plan.Numbered = false;
  ASSERT_TRUE(Run(ThemeRun(plan)));
  EXPECT_TRUE(Opens(Out("name.exe"), "nur"));
  EXPECT_FALSE(fs::exists(Out("name1.exe")));
  EXPECT_FALSE(fs::exists(Dir / "out/name.pll"));
}

TEST_F(CreationRunTest, ArchivedSeriesListsTheArchives) {
  TPasswordPlan plan = Plan({"eins", ""}, true);
  plan.WriteList = true;
  TCreationInputs inputs = ThemeRun(plan);
  // The list has to name what the user finds on disk, so its lines end in .zip, even the one for
  // the empty password that has no archive.
  std::get<TThemeModeInputs>(inputs.Mode).ArchiveKind = TArchiveKind::akZip;
  ASSERT_TRUE(Run(inputs));
  EXPECT_TRUE(fs::exists(Out("name1.zip")));
  EXPECT_FALSE(fs::exists(Out("name1.exe")));
  EXPECT_FALSE(fs::exists(Out("name2.zip")));
  EXPECT_EQ(FileLines(Dir / "out/name.pll"),
            (Lines{Out("name1.zip") + kGap + "eins", Out("name2.zip") + kGap}));
}

TEST_F(CreationRunTest, SinglePackageOpensWithEveryPasswordAndListsThem) {
  // Without a series, all passwords go into one package and either opens it. "one two" must fail,
  // which shows they are kept as separate entries. The list is now a .pwl with bare passwords,
  // since there is only one package to name.
  TPasswordPlan plan = Plan({"one", "two"}, false);
  plan.WriteList = true;
  ASSERT_TRUE(Run(ThemeRun(plan)));
  EXPECT_TRUE(Opens(Out("name.exe"), "one"));
  EXPECT_TRUE(Opens(Out("name.exe"), "two"));
  EXPECT_FALSE(Opens(Out("name.exe"), "one two"));
  EXPECT_EQ(FileLines(Dir / "out/name.pwl"), (Lines{"one", "two"}));
  EXPECT_EQ(Reporter.Count("Fertig"), 1u);
}

TEST_F(CreationRunTest, ListAppendedToTheNamedFileInsteadOfBesideThePackage) {
  const fs::path keys = Dir.Write("keys.txt", "alt\r\n");
  TPasswordPlan plan = Plan({"neu"}, false);
  plan.WriteList = true;
  // A named file replaces the list beside the package. Its old line must survive, and the new
  // password goes after it.
  plan.AppendListTo = keys;
  ASSERT_TRUE(Run(ThemeRun(plan)));
  EXPECT_EQ(FileLines(keys), (Lines{"alt", "neu"}));
  EXPECT_FALSE(fs::exists(Dir / "out/name.pwl"));
}

TEST_F(CreationRunTest, PasswordsOutsideWindows1252AreKeptAndWarnedAbout) {
  TPasswordPlan plan = Plan({"ключ"}, false);
  plan.WriteList = true;
  ASSERT_TRUE(Run(ThemeRun(plan)));
  // Cyrillic does not fit Windows-1252, so the list is written as UTF-8 with its three-byte mark.
  // The run still succeeds; the warning comes through ShowError.
  EXPECT_EQ(ReadWholeFile(Dir / "out/name.pwl"), "\xEF\xBB\xBFключ\r\n");
  ASSERT_EQ(Reporter.Errors.size(), 1u);
  EXPECT_TRUE(Reporter.Errors[0].starts_with("Warnung:")) << Reporter.Errors[0];
}

// A series stopped at package k lists exactly packages 1 .. k-1, which exist, and no other.
TEST_F(CreationRunTest, StoppedSeriesListsExactlyThePackagesMade) {
  // A case uses either CancelAt or InTheWay and leaves the other empty. Made counts the packages
  // finished before the stop: cancelling at the line for package 3 of 4 gives 2, as that line is
  // logged before package 3 is written.
  struct Case {
    const char* Label;
    std::string CancelAt;  // the log line at which cancel is requested
    std::string InTheWay;  // a folder of a package's name makes its writing fail
    size_t Made;
  };
  const Case cases[] = {
      {"cancel before the first", "Paket 1 von 4: name1.exe", "", 0},
      {"cancel at the third", "Paket 3 von 4: name3.exe", "", 2},
      {"failure at the second", "", "name2.exe", 1},
      {"failure at the last", "", "name4.exe", 3},
  };
  const Lines passwords = {"gen-1", "gen-2", "gen-3", "gen-4"};
  for (const Case& c : cases) {
    // Packages of the previous case would count as made in this one, and a Cancel still set would
    // stop the next run at its start.
    fs::remove_all(Dir / "out");
    Reporter = {};
    Reporter.CancelAtLine = c.CancelAt;
    // The x inside keeps the folder from being empty, so it cannot be cleared away by a plain
    // remove to make room for the package.
    if (!c.InTheWay.empty()) fs::create_directories(Dir / "out" / c.InTheWay / "x");
    TPasswordPlan plan = Plan(passwords, true);
    plan.WriteList = true;
    // The two stops reach the caller differently, a cancel as false and a failed write as an
    // exception, yet the list must be right after both.
    if (c.InTheWay.empty()) {
      EXPECT_FALSE(Run(ThemeRun(plan))) << c.Label;
    } else {
      EXPECT_THROW(Run(ThemeRun(plan)), EPaktonError) << c.Label;
    }
    Lines expected;
    for (size_t k = 1; k <= c.Made; ++k) {
      const std::string package = Out("name" + std::to_string(k) + ".exe");
      EXPECT_TRUE(Opens(package, passwords[k - 1])) << c.Label << " " << k;
      expected.push_back(package + kGap + passwords[k - 1]);
    }
    // Asks for a regular file because the blocking folder still bears the name of the first
    // package not made.
    for (size_t k = c.Made + 1; k <= passwords.size(); ++k)
      EXPECT_FALSE(fs::is_regular_file(Out("name" + std::to_string(k) + ".exe"))) << c.Label << " " << k;
    EXPECT_EQ(FileLines(Dir / "out/name.pll"), expected) << c.Label;
  }
}

TEST_F(CreationRunTest, CancelledSinglePackageLeavesTheEarlierOne) {
  Dir.Write("out/name.exe", "EARLIER");
  // The request is there before the run starts, so the existing file must stay byte for byte and
  // not be emptied or removed first.
  Reporter.Cancel = true;
  EXPECT_FALSE(Run(ThemeRun(Plan({"c"}, false))));
  EXPECT_EQ(ReadWholeFile(Dir / "out/name.exe"), "EARLIER");
  EXPECT_EQ(Reporter.Count("Fertig"), 0u);
}

TEST_F(CreationRunTest, CancelAfterAPackageFailsItAndEveryLaterOne) {
  // Done for name1.exe raises the request. That package stays and opens, but "Fertig" is not
  // logged for it, and Run returns false even though one output is good.
  Reporter.CancelWhenDone = true;
  EXPECT_FALSE(Run(ThemeRun(Plan({"a", "b"}, true))));
  // The first package was complete before the request; the run still tells it was cancelled.
  EXPECT_TRUE(Opens(Out("name1.exe"), "a"));
  EXPECT_FALSE(fs::exists(Out("name2.exe")));
  EXPECT_EQ(Reporter.Count("Fertig"), 0u);
}

TEST_F(CreationRunTest, LeftOutSourceIsReportedAndThePackageStillMade) {
  TCreationInputs inputs = ThemeRun(Plan({"x"}, false));
  // This source was never written. Opens looks at a.txt and b.bin, so it still proves that the
  // remaining sources got in.
  std::get<TThemeModeInputs>(inputs.Mode).SourceFiles.push_back((Dir / "src/gone.txt").string());
  ASSERT_TRUE(Run(inputs));
  EXPECT_EQ(Reporter.Errors, (Lines{"Fehler bei gone.txt"}));
  EXPECT_TRUE(Opens(Out("name.exe"), "x"));
}

// Unlike a signing error, which is reported and makes Run return false, this one reaches the
// caller as an exception, with no package left.
TEST_F(CreationRunTest, WriterValidationFailurePassesThrough) {
  TCreationInputs inputs = ThemeRun(Plan({"x"}, false));
  std::get<TThemeModeInputs>(inputs.Mode).RichTextFile = (Dir / "none.rtf").string();
  TCreationRun run(Reporter);
  EXPECT_THROW(run.Run(inputs), ESelfdecryptorError);
  EXPECT_FALSE(fs::exists(Out("name.exe")));
  EXPECT_EQ(Reporter.Count("Fertig"), 0u);
}

class SigningCreationRunTest : public CreationRunTest {
protected:
  static void SetUpTestSuite() { ASSERT_EQ(test::SharedTestCertificatesFailure(), ""); }

  // The certificate is always signer.pem; a different key name makes a pair that does not belong
  // together.
  TCreationInputs SignedRun(TPasswordPlan plan, const char* key = "signer.key") const {
    TCreationInputs inputs = ThemeRun(std::move(plan));
    // A file shorter than the window searched for the end marker counts as no package.
    inputs.Extractor = Dir.Write("big-stub.bin", test::PseudoRandomBytes(150000, 9));
    inputs.Signer = TSignerIdentity{.Cert = Certs() / "signer.pem", .Key = Certs() / key};
    return inputs;
  }

  // Asks for an intact signature by the expected signer. It says nothing of trust, and no hashed
  // folders are given for the check.
  static bool SignedByAnna(const fs::path& package) {
    const TSignatureCheck check = CheckPackageSignature(package, {.HashedFolders = {}});
    return check.Intact() && check.Signer == "Anna Beispiel";
  }

  static const test::TTempDir& Certs() { return test::SharedTestCertificates(); }
};

TEST_F(SigningCreationRunTest, EveryPackageOfASeriesIsSignedBeforeItsArchiveStep) {
  ASSERT_TRUE(Run(SignedRun(Plan({"a", "b"}, true))));
  for (const char* name : {"name1.exe", "name2.exe"}) EXPECT_TRUE(SignedByAnna(Out(name))) << name;
  // Signing changes the file after it was written, so the package must also prove that it can
  // still be read.
  EXPECT_TRUE(Opens(Out("name2.exe"), "b"));
  EXPECT_EQ(Reporter.Count("Signiere Pakton Paket"), 2u);
}

TEST_F(SigningCreationRunTest, AKeyOfAnotherCertificateStopsTheRunBeforeAnyPackage) {
  // The mismatch makes Run return false with one reported error, and name.exe must not appear.
  EXPECT_FALSE(Run(SignedRun(Plan({"a"}, false), "self.key")));
  EXPECT_FALSE(fs::exists(Out("name.exe")));
  ASSERT_EQ(Reporter.Errors.size(), 1u);
  EXPECT_TRUE(Reporter.Errors[0].starts_with("Fehler beim Signieren: ")) << Reporter.Errors[0];
}

TEST_F(SigningCreationRunTest, APackageThatCannotBeSignedIsRemovedAndStopsTheSeries) {
  // The signer writes the signed copy beside the package; the writer's own file starts with ".".
  const test::TFileCallFault fault(test::TFileCall::fcFchmod, "/name1.exe.", EPERM);
  EXPECT_FALSE(Run(SignedRun(Plan({"a", "b"}, true))));
  // Shows that the failure came from the injected fchmod error and not from something else in the
  // run.
  EXPECT_GE(fault.Failed(), 1);
  EXPECT_FALSE(fs::exists(Out("name1.exe")));
  EXPECT_FALSE(fs::exists(Out("name2.exe")));
  ASSERT_EQ(Reporter.Errors.size(), 1u);
  EXPECT_TRUE(Reporter.Errors[0].starts_with("Fehler beim Signieren: ")) << Reporter.Errors[0];
  // Apart from a .pll the folder must be empty, so that neither the unsigned package nor a
  // half-made signed copy stays behind.
  EXPECT_EQ(std::count_if(fs::directory_iterator(Dir / "out"), fs::directory_iterator{},
                          [](const fs::directory_entry& e) { return e.path().extension() != ".pll"; }),
            0);
}

TEST_F(CreationRunTest, JobModeTakesTargetFilesAndArchiveFromTheJob) {
  // Built with an empty plan and never run: it serves to write the stub, sources and text file
  // that the job then refers to.
  const TCreationInputs theme = ThemeRun({});
  TJobModeInputs job;
  job.Job.SetTargetFile((Dir / "job/paket.exe").string());
  job.Job.SetFilesToProcess(std::get<TThemeModeInputs>(theme.Mode).SourceFiles);
  job.Job.SetWerbeTextFile(std::get<TThemeModeInputs>(theme.Mode).RichTextFile);
  // The job's compression text selects the archive, so paket.zip takes the place of paket.exe,
  // while the password list keeps the target's stem.
  job.Job.SetCompression("zip");
  job.ThemeFolder = Dir / "themes";
  TPasswordPlan plan = Plan({"one", "two"}, false);
  plan.WriteList = true;
  ASSERT_TRUE(Run({theme.Extractor, {}, std::move(job), plan}));
  EXPECT_TRUE(fs::exists(Dir / "job/paket.zip"));
  EXPECT_FALSE(fs::exists(Dir / "job/paket.exe"));
  EXPECT_EQ(FileLines(Dir / "job/paket.pwl"), (Lines{"one", "two"}));
}

}  // namespace
}  // namespace pakton
