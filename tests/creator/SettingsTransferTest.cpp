// Settings carried between machines, and jobs saved, opened and remembered by the session:
// each machine is a sandbox of its own (home, shared themes, machine settings).

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "CreatorSandbox.h"
#include "creator/CreatorSession.h"
#include "creator/SettingsTransfer.h"
#include "platform/Files.h"

namespace pakton {
namespace {

namespace fs = std::filesystem;
using test::TCreatorSandbox;

// A message as the session sent it, kept with its kind so that a test can check text, number and
// order afterwards.
struct TShown {
  std::string Text;
  TMessageKind Kind;
};

// Builds a started session on a sandbox and records its messages. Themes and settings are put in
// place first because the session reads them when it comes up. The message handler holds this
// object's address, so the object must stay where it was built.
class SessionOnMachine {
public:
  explicit SessionOnMachine(TCreatorSandbox& sandbox, const std::string& settings = {}) {
    TCreatorSandbox::WriteTheme(sandbox.Program / "Themes", "Standard");
    TCreatorSandbox::WriteTheme(sandbox.SharedThemes(), "Ozean");
    // Without settings text no file is written, and the session starts on a machine that has none.
    if (!settings.empty()) {
      fs::create_directories(sandbox.SettingsFile().parent_path());
      WriteWholeFile(sandbox.SettingsFile(), settings);
    }
    Session = std::make_unique<TCreatorSession>(sandbox.Environment(true));
    // Attached before the start, so that messages sent during it are recorded as well.
    Session->OnMessage = [this](const std::string& text, TMessageKind kind) { Shown.push_back({text, kind}); };
    Session->Start({});
  }
  std::unique_ptr<TCreatorSession> Session;
  std::vector<TShown> Shown;
};

// Every key of every section but those named, as "Section/Key=Value".
std::set<std::string> Keys(const TIniFile& ini, const std::set<std::string>& leftOut) {
  // A set makes the comparison independent of the order in which two files hold their sections and
  // keys. An entry left out is either a whole section, "Dropbox", or one key, "Jobs/LastJob".
  std::set<std::string> keys;
  for (const std::string& section : ini.ReadSections())
    for (const std::string& key : ini.ReadSection(section))
      if (!leftOut.contains(section) && !leftOut.contains(section + "/" + key))
        keys.insert(section + "/" + key + "=" + ini.ReadString(section, key));
  return keys;
}

// The first machine exports, the second imports, and their settings files are compared key by key.
// The last job and the cloud token are planted on the first machine to show that they do not
// travel.
TEST(SettingsTransfer, AnImportOnASecondMachineGivesTheSameSettingsButLastJobAndCloudTokens) {
  fs::path exported;
  // Filled inside the block and compared after it, when the first machine's sandbox has gone out
  // of scope.
  TIniFile first;
  // Declared outside the block so that the exported file outlives the first machine.
  test::TTempDir carried;
  {
    TCreatorSandbox machine;
    const fs::path job = machine.Root / "monat.jsd";
    TSDFJobEx().WriteToFile(job);
    SessionOnMachine ann(machine, "[Settings]\r\nHideDelay=7\r\n[Jobs]\r\nFastjump=4\r\nLastJob=" + job.string() +
                                      "\r\n[General]\r\nNamePattern=Quartal\r\n[Dropbox]\r\nToken=geheim\r\n");
    // Loads the theme that the second machine must find again in its own themes folder.
    ASSERT_TRUE(ann.Session->LoadTheme((machine.SharedThemes() / "Ozean.tsd").string()));
    exported = carried / "Unbenannt.pks";
    ASSERT_TRUE(ann.Session->ExportSettings(exported));
    ASSERT_EQ(ann.Shown.size(), 1u);
    EXPECT_EQ(ann.Shown[0].Text, kExportDoneMessage);
    EXPECT_TRUE(ann.Session->IsProtected());  // the export is the template as well
    first = TIniFile::Load(machine.SettingsFile());
    // The last job is still in the machine's own settings, so its absence from the exported file
    // is the work of the export.
    EXPECT_TRUE(first.HasKey("Jobs", "LastJob"));
    const TIniFile file = TIniFile::Load(exported);
    EXPECT_FALSE(file.HasKey("Jobs", "LastJob"));
    EXPECT_FALSE(file.SectionExists("Dropbox"));
  }
  TCreatorSandbox machine;
  // The second user has a token beforehand, so an import that emptied or replaced the section
  // would show.
  SessionOnMachine bob(machine, "[Dropbox]\r\nToken=bobs\r\n");
  ASSERT_TRUE(bob.Session->ImportSettings(exported));
  ASSERT_EQ(bob.Shown.size(), 1u);
  EXPECT_EQ(bob.Shown[0].Text, kImportDoneMessage);
  // The theme's path was the first machine's; its name is found in this one's themes folder.
  EXPECT_EQ(bob.Session->ThemeFile(), (machine.SharedThemes() / "Ozean.tsd").string());
  EXPECT_EQ(bob.Session->Theme()->ThemeName(), "Ozean");
  EXPECT_EQ(bob.Session->Settings().Fastjump, 4);
  const TIniFile second = TIniFile::Load(machine.SettingsFile());
  EXPECT_EQ(second.ReadString("Dropbox", "Token"), "bobs");  // an import leaves the user's tokens alone
  // These may differ between the machines and are left out on both sides. Every other key must be
  // equal, including keys that this test does not name.
  const std::set<std::string> leftOut = {"Dropbox", "Access", "Jobs/LastJob", "Themes/LastTheme", "Central/Path"};
  EXPECT_EQ(Keys(second, leftOut), Keys(first, leftOut));
}

// An import takes effect as a whole or not at all. The first part refuses unreadable input, the
// second fails late, with a good file whose template cannot be written.
TEST(SettingsTransfer, ABadFileOrAFailedTemplateLeavesTheUsersSettingsAsTheyWere) {
  TCreatorSandbox machine;
  SessionOnMachine ann(machine, "[Jobs]\r\nFastjump=1\r\n");
  // Saved once before the copy is taken, so that the comparison starts from text the session wrote
  // itself.
  ann.Session->SaveSettings();
  const std::string before = ReadWholeFile(machine.SettingsFile());
  const fs::path binary = machine.Root / "bild.pks";
  // The explicit length is needed: without it the string would end at the first zero byte.
  WriteWholeFile(binary, std::string("\x89PNG\0\0[Jobs]\nFastjump=3\n", 22));
  const fs::path foreign = machine.Root / "fremd.pks";
  WriteWholeFile(foreign, "[Irgendwas]\nA=1\n");
  for (const fs::path& file : {binary, foreign, machine.Root / "fehlt.pks"}) {
    // Messages pile up over the calls, so the list is emptied before each one that is counted.
    ann.Shown.clear();
    EXPECT_FALSE(ann.Session->ImportSettings(file)) << file;
    ASSERT_EQ(ann.Shown.size(), 1u);
    EXPECT_EQ(ann.Shown[0].Text, kImportFailedMessage);
    EXPECT_EQ(ReadWholeFile(machine.SettingsFile()), before) << file;
  }

  // A good file whose template cannot be written: the machine settings folder is a file.
  const fs::path good = machine.Root / "gut.pks";
  WriteWholeFile(good, "[Jobs]\r\nFastjump=3\r\n[Themes]\r\nLastTheme=C:\\Themen\\Wald.tsd\r\n");
  // Stays in force to the end of the test, so the export below fails for the same reason.
  test::TScopedEnv blocked("PAKTON_SYSCONF_DIR", (machine.Root / "gut.pks").string());
  ann.Shown.clear();
  EXPECT_FALSE(ann.Session->ImportSettings(good));
  ASSERT_EQ(ann.Shown.size(), 2u);
  // Only the name Wald.tsd is taken from the foreign path and looked for in this machine's themes
  // folder. The warning about it comes before the failure message.
  EXPECT_EQ(ann.Shown[0].Text, MissingThemeMessage((machine.SharedThemes() / "Wald.tsd").string()));
  EXPECT_EQ(ann.Shown[0].Kind, TMessageKind::mkWarning);
  EXPECT_EQ(ann.Shown[1].Text, kImportFailedMessage);
  // Neither the session nor the file has taken over the 3 from the import.
  EXPECT_EQ(ann.Session->Settings().Fastjump, 1);
  EXPECT_EQ(TIniFile::Load(machine.SettingsFile()).ReadInteger("Jobs", "Fastjump", 0), 1);
  ann.Shown.clear();
  EXPECT_FALSE(ann.Session->ExportSettings(machine.Root / "aus.pks"));
  EXPECT_EQ(ann.Shown.back().Text, kExportFailedMessage);
  // A failed export leaves no file behind that could be mistaken for a complete one.
  EXPECT_FALSE(fs::exists(machine.Root / "aus.pks"));
}

// The built-in addresses are filled in on reading and left out on writing, each key for itself:
// changing one writes that one and no copy of the other.
TEST(SettingsTransfer, ThemePackAddressesAreSettingsWrittenOnlyWhereTheyDifferFromTheMakers) {
  const auto now = std::chrono::system_clock::now();
  TIniFile ini;
  TCreatorSettings settings = ReadSettings(ini, now);
  EXPECT_EQ(settings.ThemePackStandard, kThemePackStandardAddress);
  EXPECT_EQ(settings.ThemePackPro, kThemePackProAddress);
  WriteSettings(settings, ini);
  EXPECT_FALSE(ini.SectionExists("ThemePacks"));
  settings.ThemePackPro = "https://themen.example.org/pro.zip";
  WriteSettings(settings, ini);
  EXPECT_EQ(ini.ReadString("ThemePacks", "Pro"), "https://themen.example.org/pro.zip");
  EXPECT_FALSE(ini.HasKey("ThemePacks", "Standard"));
  EXPECT_EQ(ReadSettings(ini, now).ThemePackPro, "https://themen.example.org/pro.zip");
}

// The first session saves a job, the second reads the history at its start and opens jobs, and a
// third is started with a job file. Saving and opening add to the history, the start does not.
TEST(JobSession, SavedAndOpenedJobsEnterTheHistoryButJobsOfTheStartDoNot) {
  TCreatorSandbox machine;
  const fs::path source = machine.Root / "quelle.txt";
  WriteWholeFile(source, "daten");
  const fs::path first = machine.Root / "erster.jsd";
  {
    SessionOnMachine ann(machine);
    TJobSaveInputs inputs;
    inputs.Files = {source.string()};
    inputs.IncludePassword = true;
    // The blank and the comma must come back unchanged when the job is opened below.
    inputs.Password = "mein Pass,wort";
    ASSERT_TRUE(ann.Session->SaveJob(first, "Erster", inputs, "{\\rtf1 Info}"));
    EXPECT_EQ(ann.Session->History().Paths(), std::vector<std::string>{first.string()});
    const TAppliedJob plan = ann.Session->PlanLoadedJob("4");
    // The info text passed to SaveJob has to be in the file that both the job and the plan name.
    EXPECT_EQ(ReadWholeFile(ann.Session->Job().WerbeTextFile()), "{\\rtf1 Info}");
    EXPECT_EQ(plan.InfoTextFile, ann.Session->Job().WerbeTextFile());
    // Ends the first session before another one starts on the same machine and reads the history.
    ann.Session->SaveAtEnd();
  }
  const fs::path second = machine.Root / "zweiter.jsd";
  TSDFJobEx().WriteToFile(second);
  SessionOnMachine bob(machine);
  EXPECT_EQ(bob.Session->History().Paths(), std::vector<std::string>{first.string()});  // read at start
  auto started = std::make_unique<TCreatorSession>(machine.Environment(false));
  started->Start({.JobFile = second});
  EXPECT_TRUE(started->JobLoaded());
  // The job given at the start is loaded, yet the history still holds only the saved one.
  EXPECT_EQ(started->History().Paths(), std::vector<std::string>{first.string()});

  ASSERT_TRUE(bob.Session->OpenJob(first));
  const TAppliedJob plan = bob.Session->PlanLoadedJob("4");
  EXPECT_EQ(plan.Passwords.Field, "mein Pass,wort");
  EXPECT_EQ(plan.Files, std::vector<std::string>{source.string()});
  EXPECT_EQ(bob.Session->Files(), std::vector<std::string>{source.string()});
  ASSERT_TRUE(bob.Session->OpenJob(second));
  // The newest job stands first, and the first job, saved once and opened once, is listed only
  // once.
  EXPECT_EQ(bob.Session->History().Paths(), (std::vector<std::string>{second.string(), first.string()}));
}

}  // namespace
}  // namespace pakton
