// Jobs in the wizard without a window: what a loaded job puts on the pages, where the fast
// jump leads, the history of job files, and the password as a job file carries it.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <set>

#include "TestSupport.h"
#include "creator/JobApply.h"
#include "creator/JobHistory.h"
#include "creator/JobPasswords.h"
#include "creator/JobSave.h"
#include "platform/Files.h"

namespace pakton {
namespace {

namespace fs = std::filesystem;
using test::TTempDir;

// A job as a file read back gives it: written, then read by the job reader.
TSDFJobEx ThroughFile(const TSDFJobEx& job, const fs::path& file) {
  // The file stays on disk afterwards, where a caller can look at its mode, and a second call with
  // the same path replaces it.
  WriteJobFile(job, file);
  TSDFJobEx read;
  read.ReadFromFile(file);
  return read;
}

// The members from Name to IsInstaller describe the job, those from Passwords on what PlanJob must
// make of it.
struct TApplyCase {
  const char* Name;
  // The raw text of the job. Without a comma it is one password, blanks included, as in " geheim
  // ". With unquoted commas it is a list whose items are trimmed: "eins, zwei ,drei" gives three.
  std::string Password;
  std::vector<std::string> Files;  // "+" in front: the file exists
  std::string FileToExecute;
  bool IsInstaller;
  TJobPasswords Passwords;
  std::vector<std::string> Listed, Missing;
  std::string Executed;
  bool Installer;
};

// A marked file survives only if it is among the listed files, and the installer flag goes with
// it: marking "x" while only "a" is listed clears both.
TEST(JobApply, PasswordsFilesAndMarkingFollowTheJob) {
  const TApplyCase cases[] = {
      {"no password empties both fields", "", {"+a"}, "", false, {"", {}}, {"a"}, {}, "", false},
      {"one password fills both fields", " geheim ", {"+a"}, "", false, {" geheim ", {}}, {"a"}, {}, "", false},
      {"three passwords fill the list", "eins, zwei ,drei", {"+a"}, "", false, {"", {"eins", "zwei", "drei"}},
       {"a"}, {}, "", false},
      {"an unquoted comma splits one password", "ab,cd", {}, "", false, {"", {"ab", "cd"}}, {}, {}, "", false},
      {"a marked file of the job stays marked", "", {"+a", "+b"}, "b", true, {}, {"a", "b"}, {}, "b", true},
      {"a marked file not in the list is cleared", "", {"+a"}, "x", true, {}, {"a"}, {}, "", false},
      {"an installer without a marked file is cleared", "", {"+a"}, "", true, {}, {"a"}, {}, "", false},
      {"missing sources are remembered, repeats listed once", "", {"+a", "gone", "+a", "+b"}, "", false, {},
       {"a", "b"}, {"gone"}, "", false},
  };
  for (const TApplyCase& c : cases) {
    TSDFJobEx job;
    std::set<std::string> existing;
    std::vector<std::string> files;
    // The plus sign is test notation and is cut off before the job sees the name. From "+a",
    // "gone", "+a", "+b" the job gets a, gone, a, b while a and b count as existing, so the plan
    // lists a and b and reports gone as missing.
    for (const std::string& file : c.Files) {
      const bool exists = file.starts_with('+');
      files.push_back(exists ? file.substr(1) : file);
      if (exists) existing.insert(files.back());
    }
    job.SetFilesToProcess(files);
    job.SetPassword(c.Password);
    job.SetFileToExecute(c.FileToExecute);
    job.SetIsInstaller(c.IsInstaller);
    // Whether a file exists is answered from the set above, so the rows touch no disk. The set is
    // captured by reference and must live until PlanJob returns.
    const TJobApplyContext context{"/themes", std::nullopt,
                                   [&](const std::string& path) { return existing.contains(path); }, "4.1"};
    const TAppliedJob plan = PlanJob(job, false, context);
    EXPECT_EQ(plan.Passwords, c.Passwords) << c.Name;
    EXPECT_EQ(plan.Files, c.Listed) << c.Name;
    EXPECT_EQ(plan.Missing, c.Missing) << c.Name;
    EXPECT_EQ(plan.FileToExecute, c.Executed) << c.Name;
    EXPECT_EQ(plan.IsInstaller, c.Installer) << c.Name;
  }
  EXPECT_EQ(MissingFilesText({"/a/x.txt", "/b/y.txt"}), "/a/x.txt, /b/y.txt");
}

// One job with a value for each rule, planned first with its own theme and then with the second
// argument of PlanJob set.
TEST(JobApply, ThemeOutputCloudAndCaption) {
  TSDFJobEx job;
  job.SetJobname("Verträge 2017");
  job.Theme()->SetThemeName("Ozean");
  job.SetCompression("LVP");
  // A number that is no cloud choice: the plan falls back to 0 instead of passing it on.
  job.SetCloudUpload(7);
  job.SetWerbeTextFile("/data/info.rtf");
  job.SetWaveFile("/data/note.wav");
  // note.wav is left out on purpose of the checks below: its path is still planned, with
  // WaveExists false. Ozean.tsd is missing too, and the plan names it all the same.
  const std::set<std::string> existing = {"/data/info.rtf", "/admin/Vorgabe.tsd"};
  TJobApplyContext context{"/themes", std::nullopt, [&](const std::string& path) { return existing.contains(path); },
                           "4.1.0"};
  TAppliedJob plan = PlanJob(job, false, context);
  EXPECT_EQ(plan.ThemeSource, TJobThemeSource::jtJob);
  EXPECT_EQ(plan.ThemeFile, "/themes/Ozean.tsd");
  EXPECT_EQ(plan.Output, TOutputForm::ofViewer);
  EXPECT_EQ(plan.CloudUpload, 0);
  EXPECT_EQ(plan.InfoTextFile, "/data/info.rtf");
  EXPECT_EQ(plan.WaveFile, "/data/note.wav");
  EXPECT_FALSE(plan.WaveExists);
  EXPECT_EQ(plan.Caption, "Velmora Pakton 4.1.0 -->>Job: Verträge 2017");

  // With the second argument true the theme of the job is not used, and as long as no theme is
  // imposed the file stays empty.
  EXPECT_EQ(PlanJob(job, true, context).ThemeFile, "");
  context.ImposedTheme = "/admin/Vorgabe.tsd";
  plan = PlanJob(job, true, context);
  EXPECT_EQ(plan.ThemeSource, TJobThemeSource::jtImposed);
  EXPECT_EQ(plan.ThemeFile, "/admin/Vorgabe.tsd");

  // A theme name is a file name in the themes folder and nothing else.
  for (const char* name : {"../../etc/passwd", "a/b", "..", "", "x\\y", "tab\there"})
    EXPECT_EQ(JobThemeFile("/themes", name), "") << name;
  // Blanks and letters outside ASCII are allowed; separators of either kind, control characters,
  // ".." and an empty name in the list above are not.
  EXPECT_EQ(JobThemeFile("/themes", "Blau Grün"), "/themes/Blau Grün.tsd");
}

// Setting 0 stays on the current page, and the settings 1 to 4 aim at the pages 1, 3, 4 and 5. The
// furthest page caps the result: setting 2 aims at page 3, but with a furthest page of 2 it ends
// on 2.
TEST(JobApply, FastJumpReachesThePageTheSettingAsksForButNeverBeyondTheFurthest) {
  struct TCase {
    int Setting, Furthest, Current, Expected;
  };
  // The furthest page is the first whose rule fails: the pages before it are complete.
  const TCase cases[] = {
      {0, 5, 2, 2}, {0, 0, 3, 0}, {4, 0, 3, 0},  // nothing complete: the first page
      {1, 5, 0, 1}, {1, 1, 0, 1},
      {2, 5, 0, 3}, {2, 2, 0, 2}, {2, 1, 0, 1},
      {3, 5, 0, 4}, {3, 3, 0, 3},
      {4, 5, 0, 5}, {4, 4, 0, 4}, {4, 2, 0, 2},
  };
  for (const TCase& c : cases) {
    // Agrees with the furthest page of the row: for 2, the pages 0 and 1 are complete and page 2
    // is the first that is not.
    const auto complete = [&](int page) { return page < c.Furthest; };
    EXPECT_EQ(FastJumpPage(c.Setting, c.Furthest, c.Current, complete), c.Expected)
        << "setting " << c.Setting << ", furthest " << c.Furthest;
  }
  // On the last page nothing advances, even when it is complete.
  EXPECT_EQ(FastJumpPage(4, 5, 0, [](int) { return true; }), 5);
}

// Goes through the life of one history: filling it past its limit, adding a repeat, saving and
// loading, filtering by what exists, and clearing.
TEST(JobHistory, NewestFirstNoRepeatsTenAtMostAndKeptInAFile) {
  TTempDir dir;
  TJobHistory history;
  // Eleven paths for ten places, so job1 has to give way.
  for (int i = 1; i <= 11; ++i) history.Add("/jobs/job" + std::to_string(i) + ".jsd");
  ASSERT_EQ(history.Paths().size(), 10u);
  EXPECT_EQ(history.Paths().front(), "/jobs/job11.jsd");
  EXPECT_EQ(history.Paths().back(), "/jobs/job2.jsd");  // the oldest dropped out
  // A path that is already there is not moved to the front either: job11 stays first.
  history.Add("/JOBS/Job5.jsd");                          // present, letter case aside
  EXPECT_EQ(history.Paths().front(), "/jobs/job11.jsd");
  EXPECT_EQ(history.Paths().size(), 10u);

  const fs::path file = dir / "history.lst";
  history.Save(file);
  EXPECT_EQ(TJobHistory::Load(file).Paths(), history.Paths());
  // One path per line with CRLF endings, the newest on top, in the order in which Paths gives
  // them.
  EXPECT_TRUE(ReadWholeFile(file).starts_with("/jobs/job11.jsd\r\n/jobs/job10.jsd\r\n"));

  // The only path of the history that lies on disk. The others under /jobs were never created, so
  // ExistingPaths returns just this one.
  dir.Write("job3.jsd", "x");
  history.Add((dir / "job3.jsd").string());
  EXPECT_EQ(history.ExistingPaths(), std::vector<std::string>{(dir / "job3.jsd").string()});

  history.Clear();  // "Verlauf leeren"
  history.Save(file);
  // Saving an empty history removes the file rather than leaving an empty one, and loading from a
  // path without a file gives an empty history.
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(TJobHistory::Load(file).Paths().empty());
}

// Each row goes through FillJob, the file and SplitJobPassword. Commas, blanks and quotes within a
// password must survive, since the job keeps its passwords in a single text where a bare comma
// would separate two of them.
TEST(JobSave, PasswordsComeBackFromTheFileAsTheyWereSaved) {
  TTempDir dir;
  struct TCase {
    const char* Name;
    bool Include;
    std::string Field;
    // When it has items, they are saved and the field is ignored.
    std::vector<std::string> List;
    TJobPasswords Expected;
  };
  const TCase cases[] = {
      {"without \"Inklusive Passwort\" nothing", false, "geheim", {"a", "b"}, {"", {}}},
      {"the field", true, "geheim", {}, {"geheim", {}}},
      {"a field with blank and comma", true, "mein Pass,wort", {}, {"mein Pass,wort", {}}},
      {"a field with quotes", true, "\"zitat\" ja", {}, {"\"zitat\" ja", {}}},
      {"the list wins", true, "feld", {"eins", "zwei", "drei"}, {"", {"eins", "zwei", "drei"}}},
      {"list items with blank, comma and quote", true, "",
       {"mein Pass,wort", " rand ", "sag \"hi\"", "x"}, {"", {"mein Pass,wort", " rand ", "sag \"hi\"", "x"}}},
  };
  for (const TCase& c : cases) {
    TSDFJobEx job;
    TJobSaveInputs inputs;
    inputs.IncludePassword = c.Include;
    inputs.Password = c.Field;
    inputs.PasswordList = c.List;
    // The job name is left empty here, which FillJob replaces with "unbenannt".
    FillJob(job, "", inputs);
    const fs::path file = dir / "job.jsd";
    const TSDFJobEx read = ThroughFile(job, file);
    EXPECT_EQ(read.Jobname(), "unbenannt") << c.Name;
    EXPECT_EQ(SplitJobPassword(read.Password()), c.Expected) << c.Name;
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // A job file with passwords may be read by its owner only, one without them by everybody. The
    // mask removes the file type bits from the mode.
    EXPECT_EQ(status.st_mode & 0777, c.Include ? 0600u : 0644u) << c.Name;
    // Without this the next row would write over an existing file, and its mode could be the one
    // left by this row.
    fs::remove(file);
  }
}

// JobSaveInputsOf turns the state of the pages into save inputs: exactly one password goes to the
// field and several go to the list.
TEST(JobSave, OnePasswordOfThePagesIsTheFieldsAndMoreAreTheList) {
  TPackageCreationInputs pages;
  pages.Theme.SetThemeName("Wald");
  pages.SourceFiles = {"/src/a.txt"};
  pages.StartAfterInstall = "/src/a.txt";
  pages.Mail = TMailFields{"ann@example.org", "", "", "Betreff", ""};
  pages.Passwords = test::Secrets({"ein Wort"});
  TJobSaveInputs inputs = JobSaveInputsOf(pages, true);
  EXPECT_EQ(inputs.Password, "ein Wort");
  EXPECT_TRUE(inputs.PasswordList.empty());
  EXPECT_EQ(inputs.Theme->ThemeName(), "Wald");
  // An assertion that stops the test, because the next line dereferences the optional value.
  ASSERT_TRUE(inputs.Execute);
  EXPECT_EQ(inputs.Execute->File, "/src/a.txt");
  EXPECT_TRUE(inputs.Mail);
  EXPECT_EQ(inputs.MailFields.Subject, "Betreff");
  // "b,c" has to remain one item. The passwords are still separate strings at this point, so the
  // comma has no meaning yet.
  pages.Passwords = test::Secrets({"a", "b,c"});
  pages.StartAfterInstall.clear();
  pages.Mail.reset();
  inputs = JobSaveInputsOf(pages, true);
  EXPECT_EQ(inputs.PasswordList, (std::vector<std::string>{"a", "b,c"}));
  EXPECT_FALSE(inputs.Execute);
  EXPECT_FALSE(inputs.Mail);
}

// FillJob writes onto a job that already has content. What the inputs hold replaces the old
// values, while the marked file stays when the inputs say nothing about it.
TEST(JobSave, TheJobTakesThePagesAndKeepsAnOldMarkingWhenNoneIsShown) {
  TTempDir dir;
  TSDFJobEx job;
  job.SetFileToExecute("/src/setup.sh");
  job.SetIsInstaller(true);
  // These two settings are not kept: after FillJob the job is no longer web controlled and its
  // location is empty.
  job.SetWebControlled(true);
  job.SetPHPLocation("https://example.org/x.php");
  TJobSaveInputs inputs;
  inputs.Files = {"/src/a.txt", "/src/setup.sh"};
  inputs.Target = "/out/paket.exe";
  inputs.Output = TOutputForm::ofCab;
  inputs.Mail = true;
  inputs.MailFields = {"ann@example.org", "cc@example.org", "", "Betreff", "Hallo"};
  inputs.Question = "Frage?";
  inputs.SavePathInfo = true;
  inputs.RelativePaths = true;
  inputs.CloudUpload = 3;
  inputs.WerbeTextFile = "/data/info.rtf";
  FillJob(job, "Monat", inputs);
  TSDFJobEx read = ThroughFile(job, dir / "a.jsd");
  EXPECT_EQ(read.Jobname(), "Monat");
  EXPECT_EQ(read.FilesToProcess(), inputs.Files);
  EXPECT_EQ(read.TargetFile(), "/out/paket.exe");
  EXPECT_EQ(read.Compression(), "cab");
  EXPECT_TRUE(read.Mail());
  EXPECT_EQ(read.MailTo(), "ann@example.org");
  EXPECT_EQ(read.MailSubject(), "Betreff");
  EXPECT_EQ(read.UserMessage(), "Frage?");
  EXPECT_TRUE(read.SavePathInfo() && read.SaveRelPath());
  EXPECT_EQ(read.CloudUpload(), 3);
  EXPECT_EQ(read.WerbeTextFile(), "/data/info.rtf");
  EXPECT_EQ(read.FileToExecute(), "/src/setup.sh");
  EXPECT_TRUE(read.IsInstaller());
  EXPECT_FALSE(read.WebControlled());
  EXPECT_EQ(read.PHPLocation(), "");

  // Now the inputs do carry a marking, so both the file and the installer flag of the old one are
  // replaced.
  inputs.Execute = TJobExecuteMark{"/src/a.txt", false};
  FillJob(job, "Monat", inputs);
  read = ThroughFile(job, dir / "a.jsd");
  EXPECT_EQ(read.FileToExecute(), "/src/a.txt");
  EXPECT_FALSE(read.IsInstaller());

  // A fixed time, 10950 days after the start of 1970, so the result does not depend on when the
  // test runs.
  const auto when = std::chrono::system_clock::from_time_t(0) + std::chrono::hours(24 * 365 * 30);
  const fs::path info = JobInfoTextFile("/data", "/jobs/Monat.jsd", when);
  EXPECT_EQ(info.parent_path(), "/data");
  EXPECT_TRUE(info.filename().string().starts_with("Monat")) << info;
  // The name of the job file, twelve characters made from the time, and ".rtf": 5 + 12 + 4 = 21.
  // Only the length of the middle part is checked, not its text.
  EXPECT_EQ(info.filename().string().size(), std::string("Monat").size() + 12 + 4) << info;
  EXPECT_EQ(info.extension(), ".rtf");
}

}  // namespace
}  // namespace pakton
