/*
 * Runs the session behind the wizard without a window and checks what it keeps in memory against
 * what it leaves on disk. A test prepares settings, themes or jobs in its sandbox, starts a
 * session, and looks at the session's state, the written files and the messages. Starting again in
 * the same test stands for the next run of the program, or for another user, because the sandbox's
 * files carry over while the session object is new. The fixture's Start connects the message
 * callback first, so complaints made during start-up are caught too. The last test needs no
 * session and checks the protection rules as a plain function.
 */
#include "creator/CreatorSession.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "CreatorSandbox.h"
#include "creation/SelectionFile.h"
#include "platform/Files.h"
#include "platform/SettingsStore.h"

namespace pakton {
namespace {

namespace fs = std::filesystem;
using test::TCreatorSandbox;

// One call of the session's OnMessage, kept so that a test can compare text and kind afterwards.
struct TShown {
  std::string Text;
  TMessageKind Kind;
};

// Gives each test a sandbox of its own and a list of the messages shown.
class CreatorSessionTest : public ::testing::Test {
protected:
  CreatorSessionTest() {
    // The themes are put only into the program folder; whatever turns up in the shared folder was
    // copied there by a session.
    for (const char* name : {"Standard", "Ozean", "Wald"}) TCreatorSandbox::WriteTheme(Sandbox.Program / "Themes", name);
  }

  // A session of a user (or administrator) started with these arguments.
  std::unique_ptr<TCreatorSession> Start(bool isAdmin, const TStartupArguments& arguments = {}) {
    auto session = std::make_unique<TCreatorSession>(Sandbox.Environment(isAdmin));
    // Set before Start, because folders, jobs and themes are reported while it runs. The callback
    // writes into the fixture, so a session must not outlive its test.
    session->OnMessage = [this](const std::string& text, TMessageKind kind) { Shown.push_back({text, kind}); };
    session->Start(arguments);
    return session;
  }

  // Reads the file anew at each call, so it shows what was really saved and not what a session
  // holds in memory.
  TIniFile SettingsOnDisk() const { return TIniFile::Load(Sandbox.SettingsFile()); }

  TCreatorSandbox Sandbox;
  // Collects the messages of all sessions of a test, in order; a test that counts them again after
  // another start has to clear it first.
  std::vector<TShown> Shown;
};

// Follows three runs on the same disk: the first copies the themes, the second leaves a deleted
// one alone, and the third is told to copy again.
TEST_F(CreatorSessionTest, AFirstStartMakesTheFoldersCopiesTheThemesOnceAndLoadsTheStandardTheme) {
  auto session = Start(false);
  EXPECT_TRUE(Shown.empty());
  EXPECT_EQ(session->Folders().UserDataPath, Sandbox.Home / ".config/VelmoraPakton4");
  EXPECT_EQ(session->Folders().ThemePath, Sandbox.SharedThemes());
  EXPECT_EQ(session->Folders().PersonalFolder, Sandbox.Home / "Documents/Pakton 4 Zentrale");
  EXPECT_TRUE(fs::is_directory(session->Folders().PersonalFolder));
  for (const char* theme : {"Standard.tsd", "Ozean.tsd", "Wald.tsd"})
    EXPECT_TRUE(fs::is_regular_file(Sandbox.SharedThemes() / theme)) << theme;
  EXPECT_TRUE(session->ThemeLoaded());
  EXPECT_EQ(session->ThemeFile(), (Sandbox.SharedThemes() / "Standard.tsd").string());
  EXPECT_EQ(session->Theme()->ThemeName(), "Standard");
  EXPECT_EQ(session->Extractor(session->RecipientSystem()), Sandbox.Program / "SDF.dll");
  // The file says the first start is over, and the menu entry finds the program.
  EXPECT_FALSE(SettingsOnDisk().ReadBool("General", "FirstStart", true));
  EXPECT_FALSE(SettingsOnDisk().ReadString("Access", "Last Used").empty());
  // Read from the per-user store, not from the settings file checked above.
  EXPECT_EQ(TSettingsStore(TSettingsRoot::srCurrentUser).ReadString("Software\\Ostrel\\VelmoraP4", "Path"),
            (Sandbox.Program / "paktonpack").string());

  // A theme the user removed stays removed; "/CT" brings it back.
  fs::remove(Sandbox.SharedThemes() / "Wald.tsd");
  // The first start has been recorded as over, so this one copies nothing.
  Start(false);
  EXPECT_FALSE(fs::exists(Sandbox.SharedThemes() / "Wald.tsd"));
  Start(false, {.CopyThemes = true});
  EXPECT_TRUE(fs::exists(Sandbox.SharedThemes() / "Wald.tsd"));
}

// The shared folder is filled before the first start with a changed theme and a link that leads
// nowhere; copying has to leave both as they are and still add the missing "Standard" theme.
TEST_F(CreatorSessionTest, ShippedThemesNeverReplaceTheUsersOwnAndTheSharedFolderIsOpenToAll) {
  fs::create_directories(Sandbox.SharedThemes());
  WriteWholeFile(Sandbox.SharedThemes() / "Ozean.tsd", "geändert");
  // A copy that only asked whether the target exists would take this name for free, since exists()
  // follows the link to nothing, and would then create the file "nirgends" outside the folder.
  fs::create_symlink(Sandbox.Root / "nirgends", Sandbox.SharedThemes() / "Wald.tsd");
  Start(false);
  EXPECT_EQ(ReadWholeFile(Sandbox.SharedThemes() / "Ozean.tsd"), "geändert");
  EXPECT_TRUE(fs::is_symlink(Sandbox.SharedThemes() / "Wald.tsd"));
  EXPECT_FALSE(fs::exists(Sandbox.Root / "nirgends")) << "nothing written through a link";
  const auto perms = fs::status(Sandbox.SharedThemes()).permissions();
  // Octal 1777: everyone may add files, while the sticky bit lets only a file's owner, the
  // folder's owner or root delete or rename it. The mask leaves the other special bits out of the
  // comparison.
  EXPECT_EQ(perms & (fs::perms::all | fs::perms::sticky_bit), fs::perms::all | fs::perms::sticky_bit);
  EXPECT_EQ(fs::status(Sandbox.SharedThemes() / "Standard.tsd").permissions() & fs::perms::others_write,
            fs::perms::others_write);
}

TEST_F(CreatorSessionTest, FoldersThatCannotBeMadeAreNamedAndStartUpGoesOn) {
  // Files where the folders would have to be.
  for (const fs::path& blocked : {Sandbox.Home / ".config", Sandbox.Home / ".local", Sandbox.Common}) {
    // A plain file in the folder's place makes creating the folder fail for root as well, which
    // taking away write permission would not do.
    fs::remove_all(blocked);
    WriteWholeFile(blocked, "");
  }
  const fs::path program = Sandbox.Root / "kein Ordner";
  WriteWholeFile(program, "");
  // Built by hand and not by Start, because the program folder is a plain file here and the beeps
  // are counted as well.
  TCreatorSession session({program / "paktonpack", program, false});
  std::vector<std::string> messages;
  int beeps = 0;
  session.OnMessage = [&](const std::string& text, TMessageKind) { messages.push_back(text); };
  session.OnBeep = [&] { ++beeps; };
  session.Start({});
  // Exactly two folders are named, the program's first and the shared themes' second. The blocked
  // settings folder brings no message, only the beep below. ASSERT guards the two index accesses.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "Beenden Sie bitte die Anwendung. Sie benötigen Schreibrechte im Verzeichnis: " +
                             program.string());
  EXPECT_EQ(messages[1], "Beenden Sie bitte die Anwendung. Sie benötigen Schreibrechte im Verzeichnis: " +
                             (Sandbox.Common / "VelmoraPakton4Themes").string());
  EXPECT_EQ(beeps, 1) << "the settings could not be saved";
  EXPECT_FALSE(session.ThemeLoaded());
}

TEST_F(CreatorSessionTest, TheCentralFolderOfTheSettingsIsUsedOnlyWhenItExists) {
  fs::create_directories(Sandbox.SettingsFile().parent_path());
  fs::create_directories(Sandbox.Root / "ablage");
  // A folder that is missing falls back to the default below Documents; one that exists is taken.
  for (const auto& [path, expected] : {std::pair{Sandbox.Root / "fehlt", Sandbox.Home / "Documents/Pakton 4 Zentrale"},
                                       {Sandbox.Root / "ablage", Sandbox.Root / "ablage"}}) {
    TIniFile ini = SettingsOnDisk();
    // The blanks around the path have to be trimmed, otherwise the existing folder would not be
    // found in the second round.
    ini.WriteString("Central", "Path", " " + path.string() + " ");
    ini.Save(Sandbox.SettingsFile());
    auto session = Start(false);
    EXPECT_EQ(session->Folders().PersonalFolder, expected);
    // The same rule holds while the session runs: in both rounds the missing folder leaves the one
    // chosen at the start.
    session->SetCentralPath((Sandbox.Root / "auch fehlt").string());
    EXPECT_EQ(session->Folders().PersonalFolder, expected) << "a missing folder changes nothing";
  }
}

// The last theme, a missing last theme, no theme at all, and the last job.
TEST_F(CreatorSessionTest, WhatIsLoadedAtStart) {
  const fs::path own = TCreatorSandbox::WriteTheme(Sandbox.Root / "eigene", "Eigen");
  const fs::path job = Sandbox.Root / "monat.jsd";
  const fs::path source = Sandbox.Root / "quelle.txt";
  WriteWholeFile(source, "q");
  {
    TSDFJobEx written;
    written.Theme()->SetThemeName("Ozean");
    // One file that exists and one that does not; only the first may reach the session's list. The
    // job also carries web control and a control address, which the session must not take over.
    written.SetFilesToProcess({source.string(), (Sandbox.Root / "weg.txt").string()});
    written.SetWebControlled(true);
    written.SetPHPLocation("https://example.com/control.php");
    written.WriteToFile(job);
  }
  struct TCase {
    const char* Name;
    std::string Settings;
    std::string ThemeFile;  // empty: no theme loaded
    bool JobLoaded;
  };
  // In [Settings], LastTheme and LastJob are switches; in [Themes] and [Jobs] the same names hold
  // paths. The third row therefore has a valid path but loads nothing, as its switch is 0. A
  // missing theme falls back to "Standard", but a missing last job does not.
  const TCase cases[] = {
      {"last theme", "[Themes]\nLastTheme=" + own.string(), own.string(), false},
      {"last theme gone: the standard theme", "[Themes]\nLastTheme=/weg/alt.tsd",
       (Sandbox.SharedThemes() / "Standard.tsd").string(), false},
      {"no theme wanted", "[Settings]\nLastTheme=0\n[Themes]\nLastTheme=" + own.string(), "", false},
      {"last job with its theme and files", "[Settings]\nLastJob=1\n[Jobs]\nLastJob=" + job.string(),
       (Sandbox.SharedThemes() / "Ozean.tsd").string(), true},
      {"last job gone: no theme either", "[Settings]\nLastJob=1\n[Jobs]\nLastJob=/weg/alt.jsd", "", false},
  };
  fs::create_directories(Sandbox.SettingsFile().parent_path());
  for (const TCase& c : cases) {
    // Replaces the whole file, so nothing saved by the case before can influence this one.
    WriteWholeFile(Sandbox.SettingsFile(), c.Settings);
    auto session = Start(false);
    EXPECT_EQ(session->ThemeLoaded() ? session->ThemeFile() : "", c.ThemeFile) << c.Name;
    EXPECT_EQ(session->JobLoaded(), c.JobLoaded) << c.Name;
    // With the job loaded the list is quelle.txt alone: weg.txt is dropped without a message, as
    // the check of Shown at the end confirms.
    EXPECT_EQ(session->Files(), c.JobLoaded ? std::vector<std::string>{source.string()} : std::vector<std::string>{})
        << c.Name;
    // Both were set in the written job, so the fourth case shows that they are cleared on loading;
    // in the other cases they are simply unset.
    EXPECT_FALSE(session->Job().WebControlled()) << c.Name;
    EXPECT_EQ(session->Job().PHPLocation(), "") << c.Name;
  }
  EXPECT_TRUE(Shown.empty());
}

TEST_F(CreatorSessionTest, ADamagedJobIsReportedAndChangesNothing) {
  const fs::path job = Sandbox.Root / "kaputt.jsd";
  // The length is given because the text holds zero bytes: without it the string would end after
  // two bytes, not four.
  WriteWholeFile(job, std::string("\x05\x01\0\0", 4));
  auto session = Start(false, {.JobFile = job});
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0].Kind, TMessageKind::mkError);
  EXPECT_FALSE(session->JobLoaded());
  // The failed file does not become the current job, not even by name.
  EXPECT_EQ(session->JobFile(), "");
  // The theme of the start stays.
  EXPECT_TRUE(session->ThemeLoaded());
  EXPECT_EQ(session->ThemeFile(), (Sandbox.SharedThemes() / "Standard.tsd").string());

  // The next start reports into the same list, and exactly one message is expected from it.
  Shown.clear();
  Start(false, {.JobFile = Sandbox.Root / "fehlt.jsd"});
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0].Text, "Die Jobdatei wurde nicht gefunden: " + (Sandbox.Root / "fehlt.jsd").string());
}

// Passes arguments to a session both at its start and while it runs, as when further files are
// handed to it.
TEST_F(CreatorSessionTest, ArgumentsReplaceTheFilesOnlyWithFilesAndOurSelectionFileGoes) {
  const fs::path a = Sandbox.Root / "a.txt";
  WriteWholeFile(a, "a");
  auto session = Start(false, {.Paths = {a.string()}});
  EXPECT_EQ(session->Files(), std::vector<std::string>{a.string()});
  session->TakeArguments({.Paths = {(Sandbox.Root / "fehlt").string()}});
  EXPECT_EQ(session->Files(), std::vector<std::string>{a.string()}) << "nothing to take keeps the list";

  const fs::path selection = WriteSelectionFile({a.string()});
  // The same path twice gives one entry, and the selection file named here is deleted once its
  // paths are taken.
  session->TakeArguments({.Paths = {a.string(), a.string()}, .SelectionFileToRemove = selection});
  EXPECT_EQ(session->Files(), std::vector<std::string>{a.string()});
  EXPECT_FALSE(fs::exists(selection));

  // A restart for the settings and "/CT" take no files.
  for (const TStartupArguments& other : {TStartupArguments{.ElevationCommand = "adm", .Paths = {}},
                                         TStartupArguments{.CopyThemes = true}}) {
    auto restarted = Start(true, other);
    EXPECT_TRUE(restarted->Files().empty());
  }
}

// "Log.ini" and "Beauty.txt" switch features on from the program folder, else from the
// data folder; the log's limits are kept in their range.
TEST_F(CreatorSessionTest, SwitchFilesInTheProgramOrTheDataFolder) {
  const fs::path data = Sandbox.Home / ".config/VelmoraPakton4";
  const fs::path logs = Sandbox.Root / "protokolle";
  // An empty LogIni means that no switch file is written, and an empty Folder that no usage log is
  // expected; MaxEntries is then not looked at.
  struct TCase {
    const char* Name;
    fs::path LogIni;
    std::string Text;
    std::optional<fs::path> Folder;
    int MaxEntries;
  };
  // The number of entries is kept between 1 and 100: 0 becomes 1, 500 becomes 100, and a file
  // without the key gives 100. Without a folder of its own the log goes to the data folder, even
  // when the switch file lies in the program folder.
  const TCase cases[] = {
      {"no switch file", {}, "", std::nullopt, 0},
      {"in the program folder, defaults", Sandbox.Program / "Log.ini", "", data, 100},
      {"in the data folder, a folder of its own", data / "Log.ini",
       "[Settings]\nLogFilePath= " + logs.string() + " \nMaxEntries=0", logs, 1},
      {"too many entries", data / "Log.ini", "[Settings]\nMaxEntries=500", data, 100},
  };
  for (const TCase& c : cases) {
    // Both places are cleared, since a switch file left by the case before would still turn the
    // log on.
    fs::remove(Sandbox.Program / "Log.ini");
    fs::remove(data / "Log.ini");
    if (!c.LogIni.empty()) {
      fs::create_directories(c.LogIni.parent_path());
      WriteWholeFile(c.LogIni, c.Text);
    }
    auto session = Start(false);
    // Must stop on a mismatch, because the log is dereferenced below.
    ASSERT_EQ(session->UsageLog().has_value(), c.Folder.has_value()) << c.Name;
    if (!c.Folder) continue;
    EXPECT_EQ(session->UsageLog()->Folder, *c.Folder) << c.Name;
    // The folder "protokolle" was never made by the test, so the session has to create it.
    EXPECT_TRUE(fs::is_directory(*c.Folder)) << c.Name;
    EXPECT_EQ(session->UsageLog()->MaxEntries, c.MaxEntries) << c.Name;
  }
  // The switch is looked for at start-up, so each check needs a new session. The file is empty:
  // its presence alone counts.
  EXPECT_FALSE(Start(false)->Beauty());
  WriteWholeFile(data / "Beauty.txt", "");
  EXPECT_TRUE(Start(false)->Beauty());
}

TEST_F(CreatorSessionTest, SettingsAreSavedOnceAtTheEndWithTheCurrentJobAndTheme) {
  auto session = Start(false);
  session->Settings().NamePattern = "Angebot";
  session->Settings().HideDelay = 9;
  // Writes the changed settings together with the theme now loaded, though the test never set
  // LastTheme itself.
  session->SaveAtEnd();
  EXPECT_EQ(SettingsOnDisk().ReadString("General", "NamePattern"), "Angebot");
  EXPECT_EQ(SettingsOnDisk().ReadInteger("Settings", "HideDelay", 0), 9);
  EXPECT_EQ(SettingsOnDisk().ReadString("Themes", "LastTheme"), (Sandbox.SharedThemes() / "Standard.tsd").string());
  struct stat info{};
  ASSERT_EQ(::stat(Sandbox.SettingsFile().c_str(), &info), 0);
  // The mask keeps the nine permission bits; 0600 leaves reading and writing to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "the file keeps the cloud tokens";
  session->Settings().NamePattern = "Später";
  // The second call must write nothing: the disk keeps "Angebot" although the session now holds
  // "Später".
  session->SaveAtEnd();
  EXPECT_EQ(SettingsOnDisk().ReadString("General", "NamePattern"), "Angebot");
}

TEST_F(CreatorSessionTest, CloudTokensAreRemovedOnRequest) {
  auto session = Start(false);
  // The first start has written a complete settings file; the token is added to it on disk, and a
  // new session is started so that it reads the token.
  TIniFile ini = SettingsOnDisk();
  ini.WriteString("Dropbox", "Token", "t");
  ini.Save(Sandbox.SettingsFile());
  session = Start(false);
  session->ClearCloudTokens();
  EXPECT_FALSE(SettingsOnDisk().SectionExists("Dropbox"));
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0].Text, "Die Kontoinformationen verwendeter Cloud-Dienste wurden gelöscht!");
}

// An administrator switches protection on; another user then starts with the template,
// keeps their tokens and own last theme, and may change nothing; with a theme imposed the
// user gets that theme; the administrator's "OK" renews the template; switching off ends it.
TEST_F(CreatorSessionTest, AdministratorProtectionForTheAdministratorAndForAnotherUser) {
  fs::create_directories(Sandbox.SettingsFile().parent_path());
  // The administrator's own token, there to show that it gets neither into the template nor into
  // another user's settings.
  WriteWholeFile(Sandbox.SettingsFile(), "[Dropbox]\r\nToken=des Administrators\r\n");
  auto admin = Start(true);
  // The arguments are administrator, protected and theme imposed, in this order.
  EXPECT_EQ(admin->Protection(), ProtectionView(true, false, false));
  admin->Settings().NamePattern = "Firma";
  admin->ActivateProtection();
  ASSERT_TRUE(admin->IsProtected());
  EXPECT_EQ(admin->Protection(), ProtectionView(true, true, false));
  const TIniFile stored = TIniFile::Load(Sandbox.TemplateFile());
  EXPECT_FALSE(stored.SectionExists("Dropbox")) << "no tokens in the template";
  EXPECT_EQ(stored.ReadString("General", "NamePattern"), "Firma");

  // Another user's own settings (the sandbox has one settings file: it is rewritten).
  const fs::path own = TCreatorSandbox::WriteTheme(Sandbox.Root / "eigene", "Eigen");
  const std::string users = "[General]\r\nNamePattern=Privat\r\n[Themes]\r\nLastTheme=" + own.string() +
                            "\r\n[GDrive]\r\nToken=meins\r\n";
  // Takes the place of logging in as someone else: the settings file now holds another user's name
  // pattern, last theme and token, while the template stays in the machine's folder.
  WriteWholeFile(Sandbox.SettingsFile(), users);
  auto user = Start(false);
  EXPECT_TRUE(user->IsProtected());
  // The template wins over the user's "Privat"; only the last theme and the tokens are still the
  // user's own.
  EXPECT_EQ(user->Settings().NamePattern, "Firma");
  EXPECT_EQ(user->ThemeFile(), own.string()) << "the user's own last theme";
  EXPECT_EQ(user->Protection(), ProtectionView(false, true, false));
  EXPECT_EQ(SettingsOnDisk().ReadString("GDrive", "Token"), "meins") << "the user's tokens stay";
  EXPECT_FALSE(SettingsOnDisk().SectionExists("Dropbox"));
  user->Settings().NamePattern = "Versuch";
  // For a user, confirming and saving must leave the template untouched. The changed name may
  // reach the user's own file, but the next start puts "Firma" over it again.
  user->ConfirmSettings();
  user->SaveAtEnd();
  EXPECT_EQ(TIniFile::Load(Sandbox.TemplateFile()).ReadString("General", "NamePattern"), "Firma");
  EXPECT_EQ(Start(false)->Settings().NamePattern, "Firma") << "a user's change lasts until the next start";

  // The administrator imposes a theme.
  admin = Start(true);
  // Protection comes off first, since choosing and imposing a theme are open to the administrator
  // only without it. Then the order is fixed: load the theme, impose it, and activate, which
  // stores both in a new template.
  admin->DeactivateProtection();
  ASSERT_TRUE(admin->LoadTheme((Sandbox.SharedThemes() / "Ozean.tsd").string()));
  EXPECT_TRUE(admin->SetEnforceTheme(true));
  admin->ActivateProtection();
  // Earlier sessions have written to this file, so it is reset; the user again asks for "Eigen"
  // and must get "Ozean" all the same.
  WriteWholeFile(Sandbox.SettingsFile(), users);
  user = Start(false);
  EXPECT_EQ(user->ThemeFile(), (Sandbox.SharedThemes() / "Ozean.tsd").string()) << "the imposed theme";
  EXPECT_EQ(user->Protection(), ProtectionView(false, true, true));

  admin = Start(true);
  admin->Settings().HideDelay = 2;
  // With protection on, the administrator's confirmation rewrites the template at once; no
  // switching off and on is needed.
  admin->ConfirmSettings();
  EXPECT_EQ(TIniFile::Load(Sandbox.TemplateFile()).ReadInteger("Settings", "HideDelay", 0), 2);
  admin->DeactivateProtection();
  EXPECT_FALSE(admin->IsProtected());
  // Switching off removes the whole Admin folder, not just the template in it.
  EXPECT_FALSE(fs::exists(Sandbox.SysConf / "Admin"));
  EXPECT_TRUE(Start(false)->Protection().SettingsButtonsShown);
  EXPECT_TRUE(Shown.empty());
}

TEST_F(CreatorSessionTest, AThemeMustBeLoadedBeforeItIsImposed) {
  fs::create_directories(Sandbox.SettingsFile().parent_path());
  // The switch keeps the start from loading any theme, so there is none to impose.
  WriteWholeFile(Sandbox.SettingsFile(), "[Settings]\nLastTheme=0\n");
  auto admin = Start(true);
  // The refusal has to show in three ways: the result is false, the setting stays off, and one
  // error is shown.
  EXPECT_FALSE(admin->SetEnforceTheme(true));
  EXPECT_FALSE(admin->Settings().EnforceTheme);
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0].Text, "Sie haben noch kein Thema ausgewählt!");
  EXPECT_EQ(Shown[0].Kind, TMessageKind::mkError);
}

TEST_F(CreatorSessionTest, ProtectionThatCannotBeStoredIsReported) {
  fs::create_directories(Sandbox.SysConf);
  // The template belongs inside a folder of this name, so a plain file there makes storing it
  // impossible, for root too.
  WriteWholeFile(Sandbox.SysConf / "Admin", "a file where the folder belongs");
  auto admin = Start(true);
  // Checked before activating as well: the stray file alone must not count as protection.
  EXPECT_FALSE(admin->IsProtected());
  admin->ActivateProtection();
  EXPECT_FALSE(admin->IsProtected());
  ASSERT_EQ(Shown.size(), 1u);
  // Only the beginning is compared; what follows the colon is left open.
  EXPECT_TRUE(Shown[0].Text.starts_with("Die Vorgabe für alle Nutzer konnte nicht gespeichert werden:"));
}

TEST(ProtectionViewTest, WhatEachUserSeesAndMayDo) {
  struct TCase {
    bool Admin, Protected, Enforce;
    TProtectionView View;
  };
  // Fields a row does not name take the struct's defaults. For users, protection alone hides the
  // settings buttons, and the theme buttons go only when a theme is imposed as well; the third row
  // shows that imposing without protection hides nothing explicitly. An administrator can activate
  // or deactivate, never both at once.
  const TCase cases[] = {
      {true, false, false, {.ActivateEnabled = true, .EnforceThemeEnabled = true, .ChooseThemeEnabled = true}},
      {true, true, true, {.DeactivateEnabled = true, .WarningShown = true}},
      {false, false, true, {.RestartNoticeShown = true}},
      {false, true, false, {.RestartNoticeShown = true, .SettingsButtonsShown = false}},
      {false, true, true, {.RestartNoticeShown = true, .SettingsButtonsShown = false, .ThemeButtonsShown = false}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ProtectionView(c.Admin, c.Protected, c.Enforce), c.View)
        << "admin " << c.Admin << ", protected " << c.Protected << ", enforced " << c.Enforce;
}

}  // namespace
}  // namespace pakton
