// The wizard's rules without a window: sizes, package names, the file list and the pages.

#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <sys/stat.h>

#include "TestSupport.h"
#include "creator/FileList.h"
#include "creator/FormatSize.h"
#include "creator/PackageName.h"
#include "creator/WizardNavigator.h"

namespace pakton {
namespace {

namespace fs = std::filesystem;

TEST(FormatSizeTest, UnitsAndRounding) {
  struct TCase {
    uint64_t Bytes;
    bool Round;
    const char* Text;
  };
  const TCase cases[] = {
      {0, false, "0.00 B"},
      {1023, false, "1023.00 B"},
      {1023, true, "1.00 KB"},
      {999, true, "999.00 B"},
      {1024, false, "1.00 KB"},
      {1048000, false, "1023.44 KB"},
      {1048000, true, "1.00 MB"},
      {1073741823, true, "1.00 GB"},
      {1073741824, false, "1.00 GB"},
      {1ULL << 40, false, "1.00 TB"},
      {1ULL << 50, false, "1.00 PB"},
      {1ULL << 60, false, "1.00 EB"},
      {1ULL << 60, true, "1.00 EB"},
      {UINT64_MAX, true, "16.00 EB"},  // no unit beyond EB
  };
  for (const TCase& c : cases) EXPECT_EQ(FormatSize(c.Bytes, c.Round), c.Text) << c.Bytes << " round " << c.Round;
  EXPECT_EQ(FormatSize(1048000, false, ','), "1023,44 KB");
}

std::chrono::system_clock::time_point LocalTime(int year, int month, int day, int hour, int minute) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

// Draws the given choices in order.
TNameDraw Scripted(std::vector<size_t> choices) {
  return [choices = std::move(choices), next = size_t{0}](size_t count) mutable {
    const size_t choice = choices.at(next++);
    EXPECT_LT(choice, count);
    return choice;
  };
}

TEST(PackageNameTest, PatternOrSyllables) {
  const auto when = LocalTime(2016, 10, 23, 20, 18);
  struct TCase {
    const char* Pattern;
    std::vector<size_t> Draws;
    const char* Name;
  };
  const TCase cases[] = {
      {"Pakton", {}, "Pakton_1610232018"},
      {"A ", {}, "A _1610232018"},  // kept as typed
      {" Büro-Paket", {}, " Büro-Paket_1610232018"},
      {"", {0, 0, 0, 0, 0}, "Compaba_161023"},             // A + vowel + consonant + vowel
      {"   ", {0, 8, 24, 22, 24}, "Sotiruoschuo_161023"},
      {"", {1, 0, 0, 0, 0}, "Intaribab_161023"},         // B + consonant + vowel + consonant
      {"\t", {1, 8, 22, 24, 21}, "Atisaschuock_161023"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(GeneratePackageName(c.Pattern, when, Scripted(c.Draws)), c.Name) << '"' << c.Pattern << '"';
}

TEST(PackageNameTest, RandomNamesFollowTheSyllableForm) {
  const std::regex form("(Comp|Imag|Intent|Tor|Bald|Disc|Kamt|Angeb|Sotir|Intari|Ulfita|Berto|Hedo|Marli|Myrte|"
                        "Cintusa|Sabele|Atisa)[a-z]{3,8}_[0-9]{6}");  // up to "sch" + "ou" + "sch"
  const TNameDraw draw = RandomNameDraw();
  for (int i = 0; i < 200; ++i) {
    const std::string name = GeneratePackageName("", std::chrono::system_clock::now(), draw);
    EXPECT_TRUE(std::regex_match(name, form)) << name;
  }
  EXPECT_TRUE(std::regex_match(GeneratePackageName("A ", std::chrono::system_clock::now(), draw),
                               std::regex("A _[0-9]{10}")));
}

TEST(PackageNameTest, AGeneratedNameNeverReplacesAFile) {
  test::TTempDir folder;
  EXPECT_EQ(UnusedPackagePath(folder.Path(), "Pakton_1610232018"), folder / "Pakton_1610232018.exe");
  folder.Write("Pakton_1610232018.exe", "x");
  EXPECT_EQ(UnusedPackagePath(folder.Path(), "Pakton_1610232018"), folder / "Pakton_1610232018_2.exe");
  folder.Write("Pakton_1610232018_2.exe", "x");
  fs::create_symlink(folder / "nirgends", folder / "Pakton_1610232018_3.exe");  // a dangling link counts too
  EXPECT_EQ(UnusedPackagePath(folder.Path(), "Pakton_1610232018"), folder / "Pakton_1610232018_4.exe");
}

TEST(PackageNameTest, ThePackageAlwaysEndsInExe) {
  EXPECT_EQ(WithPackageExtension("/a/paket"), fs::path("/a/paket.exe"));
  EXPECT_EQ(WithPackageExtension("/a/paket.txt"), fs::path("/a/paket.exe"));
  EXPECT_EQ(WithPackageExtension("/a/paket.EXE"), fs::path("/a/paket.exe"));
  EXPECT_EQ(WithPackageExtension("/a/v1.2/paket"), fs::path("/a/v1.2/paket.exe"));
}

// A file of the given size without writing its bytes.
fs::path SizedFile(const test::TTempDir& folder, const std::string& name, uint64_t size) {
  const fs::path file = folder.Write(name, "");
  fs::resize_file(file, size);
  return file;
}

TEST(FileListTest, OnlyRegularFilesEachOnceInNameOrder) {
  test::TTempDir folder;
  TFileList list;
  const fs::path readme = SizedFile(folder, "README", 10);
  const fs::path lower = SizedFile(folder, "Readme", 5);
  const fs::path zebra = SizedFile(folder, "zebra.txt", 1);
  const fs::path apple = SizedFile(folder, "Apfel.txt", 2);
  ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
  fs::create_directories(folder / "ordner");
  EXPECT_EQ(list.Add(zebra.string()), 0);
  EXPECT_EQ(list.Add(readme.string()), 0);
  EXPECT_EQ(list.Add(lower.string()), 1) << "names differing in case are two files";
  EXPECT_EQ(list.Add(apple.string()), 0);
  EXPECT_EQ(list.Add(readme.string()), -1);
  for (const char* other : {"pipe", "ordner", "fehlt"}) EXPECT_EQ(list.Add((folder / other).string()), -1) << other;
  EXPECT_EQ(list.Paths(), (std::vector<std::string>{apple.string(), readme.string(), lower.string(), zebra.string()}));
  EXPECT_EQ(list.TotalSize(), 18u);
  EXPECT_EQ(list.CounterText('.'), "Aktuelle Liste enthält 4 Dateien 18.00 B");

  list.Remove({3, 0, 3});
  EXPECT_EQ(list.Paths(), (std::vector<std::string>{readme.string(), lower.string()}));
  EXPECT_EQ(list.TotalSize(), 15u);
  list.Remove({1});
  EXPECT_EQ(list.CounterText(','), "Aktuelle Liste enthält 1 Datei 10,00 B");
}

TEST(FileListTest, TheLimitIsStrict) {
  test::TTempDir folder;
  TFileList list;
  EXPECT_FALSE(list.Complete()) << "an empty list";
  list.Add(SizedFile(folder, "gross.bin", MaxFilesSize - 1).string());
  EXPECT_TRUE(list.Complete());
  EXPECT_FALSE(list.TooLarge());
  list.Add(SizedFile(folder, "ein-byte.bin", 1).string());
  EXPECT_EQ(list.TotalSize(), MaxFilesSize);
  EXPECT_TRUE(list.TooLarge());
  EXPECT_FALSE(list.Complete());
  EXPECT_EQ(list.CounterText('.'), "Aktuelle Liste enthält 2 Dateien 1.00 GB !!!");
  list.Remove({1});
  EXPECT_TRUE(list.Complete());
}

TEST(FileListTest, TheFileToExecuteAndTheInstaller) {
  test::TTempDir folder;
  TFileList list;
  const fs::path setup = SizedFile(folder, "a-setup.sh", 1);
  const fs::path msi = SizedFile(folder, "b-setup.msi", 1);
  list.Add(setup.string());
  list.Add(msi.string());
  EXPECT_FALSE(list.SetInstaller(true)) << "nothing marked";
  list.MarkExecute(0);
  EXPECT_EQ(list.ExecuteFile(), setup.string());
  EXPECT_TRUE(list.SetInstaller(true));
  list.MarkExecute(1);
  EXPECT_EQ(list.ExecuteFile(), msi.string());
  EXPECT_FALSE(list.Installer()) << "an .msi cannot start";
  EXPECT_FALSE(list.SetInstaller(true));
  EXPECT_FALSE(list.Installer());
  list.MarkExecute(0);
  list.SetInstaller(true);
  list.Remove({0});
  EXPECT_EQ(list.ExecuteFile(), "");
  EXPECT_FALSE(list.Installer());
}

// A wizard whose facts all hold.
TWizardNavigator Complete() {
  TWizardNavigator wizard;
  wizard.Facts = {.FilesComplete = true, .ThemeLoaded = true, .HasTarget = true, .PasswordValid = true};
  return wizard;
}

TEST(WizardNavigatorTest, TheRuleOfEveryPage) {
  struct TCase {
    const char* What;
    void (*Change)(TWizardFacts&);
    TWizardState Page;      // the page whose rule fails
    TWizardState Furthest;
  };
  const TCase cases[] = {
      {"no files or too large", [](TWizardFacts& f) { f.FilesComplete = false; }, wsFileSelect, wsFileSelect},
      {"no theme", [](TWizardFacts& f) { f.ThemeLoaded = false; }, wsTheme, wsTheme},
      {"no target", [](TWizardFacts& f) { f.HasTarget = false; }, wsTarget, wsTarget},
      {"no password", [](TWizardFacts& f) { f.PasswordValid = false; }, wsPasswort, wsPasswort},
      {"an unsaved list", [](TWizardFacts& f) { f.PasswordListChanged = true; }, wsPasswort, wsFinish},
  };
  const char* names[] = {"Dateien", "Thema", "Paketname/E-Mail", "Verschlüsselter Text", "Passwort", "Erstellen"};
  for (const TCase& c : cases) {
    TWizardNavigator wizard = Complete();
    c.Change(wizard.Facts);
    for (int page = wsFileSelect; page <= wsFinish; ++page) {
      EXPECT_EQ(wizard.State(), page);
      EXPECT_EQ(wizard.CanLeavePage(true), page != c.Page) << c.What << " on page " << page;
      EXPECT_EQ(wizard.Toolbar(false, true).NextEnabled, page != c.Page) << c.What << " on page " << page;
      wizard.GoToNextPage();
    }
    std::string name;
    EXPECT_EQ(wizard.FurthestPage(name), c.Furthest) << c.What;
    EXPECT_EQ(name, names[c.Furthest]);
  }
  std::string name;
  EXPECT_EQ(Complete().FurthestPage(name), wsFinish);
  EXPECT_EQ(name, "Erstellen");
}

TEST(WizardNavigatorTest, TheNamePageNamesThePackageOnlyWhenLeft) {
  TWizardNavigator wizard = Complete();
  wizard.Facts.HasTarget = false;
  int generated = 0;
  wizard.OnGenerateTarget = [&] {
    ++generated;
    wizard.Facts.HasTarget = true;
    return true;
  };
  wizard.Next();
  wizard.Next();
  ASSERT_EQ(wizard.State(), wsTarget);
  EXPECT_FALSE(wizard.CanLeavePage(true));
  EXPECT_FALSE(wizard.Toolbar(false, true).NextEnabled);
  EXPECT_TRUE(wizard.TargetMissing());
  wizard.Facts.GenerateName = true;
  EXPECT_TRUE(wizard.CanLeavePage(true));
  EXPECT_TRUE(wizard.Toolbar(false, true).NextEnabled);
  EXPECT_EQ(generated, 0) << "a silent check changes nothing";
  wizard.Next();
  EXPECT_EQ(generated, 1);
  EXPECT_EQ(wizard.State(), wsEncryptedMessage);
  EXPECT_FALSE(wizard.TargetMissing());
}

TEST(WizardNavigatorTest, AnUnsavedPasswordListIsDecidedBeforeLeaving) {
  for (const bool decided : {false, true}) {
    TWizardNavigator wizard = Complete();
    for (int i = 0; i < 4; ++i) wizard.Next();
    ASSERT_EQ(wizard.State(), wsPasswort);
    wizard.Facts.PasswordListChanged = true;
    wizard.OnDecideListChanges = [&] {
      wizard.Facts.PasswordListChanged = !decided;
      return decided;
    };
    wizard.Next();
    EXPECT_EQ(wizard.State(), decided ? wsFinish : wsPasswort);
  }
}

TEST(WizardNavigatorTest, TheCaptionsOfWeiterThroughARun) {
  TWizardNavigator wizard = Complete();
  EXPECT_FALSE(wizard.Toolbar(false, true).BackEnabled);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(wizard.Next(), TWizardAction::waNone);
  EXPECT_EQ(wizard.Toolbar(false, true).NextCaption, "Fertigstellen");
  wizard.GoToPreviousPage();
  EXPECT_EQ(wizard.Toolbar(false, true).NextCaption, "Weiter");
  wizard.Next();
  EXPECT_EQ(wizard.Next(), TWizardAction::waStartCreation);
  wizard.Facts.CreationBusy = true;
  wizard.CreationStarted();
  EXPECT_EQ(wizard.Toolbar(false, true).QuitCaption, "Abbruch");
  EXPECT_EQ(wizard.Next(), TWizardAction::waNone);
  wizard.Facts.CreationBusy = false;
  wizard.CreationEnded(false);
  TToolbarState toolbar = wizard.Toolbar(false, true);
  EXPECT_EQ(toolbar.NextCaption, "Neu Starten");
  EXPECT_EQ(toolbar.QuitCaption, "Beenden");
  EXPECT_FALSE(toolbar.FastJumpShown) << "no test after a failure";
  EXPECT_EQ(wizard.Next(), TWizardAction::waNone);
  EXPECT_EQ(wizard.State(), wsFileSelect);
  EXPECT_EQ(wizard.Toolbar(false, true).NextCaption, "Weiter");
}

TEST(WizardNavigatorTest, TheFastJumpsThreeRoles) {
  // After a job load it offers the furthest page and goes there.
  TWizardNavigator wizard = Complete();
  wizard.Facts.PasswordValid = false;
  wizard.JobLoaded();
  TToolbarState toolbar = wizard.Toolbar(false, true);
  EXPECT_TRUE(toolbar.FastJumpShown);
  EXPECT_EQ(toolbar.FastJumpCaption, "Passwort");
  EXPECT_EQ(toolbar.FastJumpHint, "Direktsprung");
  EXPECT_EQ(wizard.FastJump(), TWizardAction::waNone);
  EXPECT_EQ(wizard.State(), wsPasswort);
  EXPECT_FALSE(wizard.Toolbar(false, true).FastJumpShown);

  // A complete job starts the creation at once.
  wizard = Complete();
  wizard.JobLoaded();
  EXPECT_EQ(wizard.FastJump(), TWizardAction::waStartCreation);
  EXPECT_EQ(wizard.State(), wsFinish);

  // "Nachricht" stops at the message and never makes a package.
  wizard = Complete();
  EXPECT_EQ(wizard.Toolbar(false, true).FastJumpCaption, "Nachricht");
  EXPECT_EQ(wizard.FastJump(), TWizardAction::waNone);
  EXPECT_EQ(wizard.State(), wsEncryptedMessage);
  wizard = Complete();
  wizard.Facts.ThemeLoaded = false;
  wizard.FastJump();
  EXPECT_EQ(wizard.State(), wsTheme) << "or earlier when a page is missing";

  // After a successful run without mail: "Testen", then hidden again.
  for (const bool mailing : {false, true}) {
    wizard = Complete();
    wizard.Facts.Mailing = mailing;
    for (int i = 0; i < 5; ++i) wizard.Next();
    wizard.CreationEnded(true);
    toolbar = wizard.Toolbar(false, true);
    EXPECT_EQ(toolbar.FastJumpShown, !mailing);
    if (mailing) continue;
    EXPECT_EQ(toolbar.FastJumpCaption, "Testen");
    EXPECT_EQ(toolbar.FastJumpHint, "Paket testen");
    EXPECT_EQ(wizard.FastJump(), TWizardAction::waTest);
    wizard.TestDone();
    toolbar = wizard.Toolbar(false, true);
    EXPECT_FALSE(toolbar.FastJumpShown);
    EXPECT_EQ(toolbar.FastJumpCaption, "Nachricht");
  }
}

TEST(WizardNavigatorTest, TheFastJumpAtTheSizeLimit) {
  // The file list decides FilesComplete; 1 GiB less one byte passes, 1 GiB does not.
  test::TTempDir folder;
  for (const auto& [size, leaves] : {std::pair{MaxFilesSize - 1, true}, {MaxFilesSize, false}}) {
    TFileList list;
    list.Add(SizedFile(folder, "datei-" + std::to_string(size), size).string());
    TWizardNavigator wizard = Complete();
    wizard.Facts.FilesComplete = list.Complete();
    wizard.JobLoaded();
    EXPECT_EQ(wizard.Toolbar(false, true).FastJumpEnabled, leaves) << size;
    std::string name;
    EXPECT_EQ(wizard.FurthestPage(name), leaves ? wsFinish : wsFileSelect) << size;
    wizard.FastJump();
    EXPECT_EQ(wizard.State(), leaves ? wsFinish : wsFileSelect) << size;
    wizard = Complete();
    wizard.Facts.FilesComplete = list.Complete();
    wizard.Next();
    EXPECT_EQ(wizard.State(), leaves ? wsTheme : wsFileSelect) << size;
  }
}

TEST(WizardNavigatorTest, NothingMovesWhileADropIsResolved) {
  TWizardNavigator wizard = Complete();
  wizard.Next();
  wizard.Facts.DropBusy = true;
  wizard.Next();
  wizard.GoToPreviousPage();
  wizard.JobLoaded();
  wizard.FastJump();
  EXPECT_EQ(wizard.State(), wsTheme);
  EXPECT_EQ(wizard.Toolbar(false, true).QuitCaption, "Abbruch");
}

}  // namespace
}  // namespace pakton
