/*
 * Checks how the creator's settings are read from INI text, corrected, changed through their
 * setters and written back. Most tests compare whole settings by the text WriteSettings makes of
 * them, so a field it leaves out would go unnoticed. The remaining tests look at what
 * WriteSettings, CopyCloudSections and EraseCloudSections leave alone in a file with other
 * content, and at the rules the setters keep between fields that depend on each other.
 */
#include "creator/CreatorSettings.h"

#include <functional>

#include <gtest/gtest.h>

namespace pakton {
namespace {

using namespace std::chrono_literals;

// LastCheck takes this time when the file has none. A fixed value keeps it equal in two settings
// read one after the other, which a real clock would not.
const auto kNow = std::chrono::system_clock::from_time_t(1700000000);

// Writing into an empty file leaves nothing but the keys of WriteSettings in the text, so
// comparing two texts compares all those keys without an equality operator.
std::string Written(const TCreatorSettings& settings) {
  TIniFile ini = TIniFile::Parse("");
  WriteSettings(settings, ini);
  return ini.Text();
}

TEST(CreatorSettingsTest, AnEmptyFileGivesEveryDefault) {
  const TCreatorSettings settings = ReadSettings(TIniFile::Parse(""), kNow);
  // Order of sections and keys, CRLF line ends and blank lines all count here, so a new key has to
  // be added at its place. LastTheme and LastJob each occur in two sections and are told apart by
  // the section alone.
  EXPECT_EQ(Written(settings),
            "[General]\r\nFirstStart=1\r\nAutoUpdateCheck=0\r\nGeneratePaketName=1\r\nNamePattern=Pakton\r\n"
            "AutoGenerateQR=1\r\nRecipientSystem=linux\r\n\r\n"
            "[Settings]\r\nLastTheme=1\r\nLastJob=0\r\nGridLines=0\r\nFbNoPopUp=0\r\nHideDelay=5\r\n"
            "Kompression=*.zip *.rar *.mpg  *.mpeg *.jpg *.jpeg\r\nKompressionsStatus=0\r\nSignTool=\r\n"
            "SignCommand=\r\nSign=0\r\n\r\n"
            "[Jobs]\r\nLastJob=\r\nFastjump=2\r\n\r\n"
            "[Themes]\r\nLastTheme=\r\n\r\n"
            "[Central]\r\nPath=\r\n\r\n"
            "[Access]\r\nLast Used=\r\nLastCheck=" + DateTimeText(kNow) + "\r\nShowMain=0\r\n\r\n"
            "[Admin]\r\nEnforceTheme=0\r\n\r\n"
            "[Generator]\r\nStatus=0\r\nEnforceSaveAs=1\r\nMinlen=1\r\nEquals=1\r\nBig=1\r\nSmall=1\r\n"
            "Number=1\r\nSpecial=0\r\nPersonal=\r\nSeperator=1\r\nPwdLength=12\r\nPwdMinLength=8\r\n"
            "Seperatorlength=4\r\n");
}

// Each case: the file's text and what differs from the defaults once it is read.
TEST(CreatorSettingsTest, ReadingAppliesTheRules) {
  // Expected changes a copy of the defaults. Where it sets both lengths to 1, the minimum goes
  // first: with the default minimum of 8, SetPwdLength(1) would stop at 8.
  struct TCase {
    const char* Name;
    const char* Text;
    std::function<void(TCreatorSettings&)> Expected;
  };
  // Values outside a range move to its nearest end, while text that is no number leaves the
  // default. The spacing stays below the length, so 12 with length 12 becomes 11, but never falls
  // under 1, even at length 1.
  const TCase cases[] = {
      {"hint time below the range", "[Settings]\nHideDelay=0", [](auto& s) { s.HideDelay = 1; }},
      {"hint time above the range", "[Settings]\nHideDelay=11", [](auto& s) { s.HideDelay = 10; }},
      {"hint time not a number", "[Settings]\nHideDelay=lang", [](auto&) {}},
      {"hint time inside the range", "[Settings]\nHideDelay=7", [](auto& s) { s.HideDelay = 7; }},
      {"fast jump below", "[Jobs]\nFastjump=-1", [](auto& s) { s.Fastjump = 0; }},
      {"fast jump above", "[Jobs]\nFastjump=5", [](auto& s) { s.Fastjump = 4; }},
      {"last job switches the last theme off", "[Settings]\nLastJob=1\nLastTheme=1",
       [](auto& s) { s.LoadLastJob = true, s.LoadLastTheme = false; }},
      {"neither box", "[Settings]\nLastJob=0\nLastTheme=0", [](auto& s) { s.LoadLastTheme = false; }},
      {"central folder and signing command trimmed", "[Central]\nPath=  /srv/ablage  \n[Settings]\nSignCommand= sign /v ",
       [](auto& s) { s.CentralPath = "/srv/ablage", s.SignCommand = "sign /v"; }},
      {"sections and keys in any letter case", "[generator]\npwdlength=20\n[SETTINGS]\ngridlines=1",
       [](auto& s) { s.Generator.SetPwdLength(20), s.GridLines = true; }},
      {"a Boolean that is no number keeps its default", "[General]\nAutoGenerateQR=ja", [](auto&) {}},
      {"spacing not below the length", "[Generator]\nPwdLength=12\nSeperatorlength=12",
       [](auto& s) { s.Generator.SetSeperatorlength(11); }},
      {"spacing below 1", "[Generator]\nSeperatorlength=0", [](auto& s) { s.Generator.SetSeperatorlength(1); }},
      {"length below the minimum rises to it", "[Generator]\nPwdLength=5\nPwdMinLength=10",
       [](auto& s) { s.Generator.SetPwdMinLength(10), s.Generator.SetPwdLength(10); }},
      {"minimum below 1", "[Generator]\nPwdMinLength=0\nPwdLength=0",
       [](auto& s) { s.Generator.SetPwdMinLength(1), s.Generator.SetPwdLength(1); }},
      {"length 1 leaves spacing 1", "[Generator]\nPwdMinLength=1\nPwdLength=1",
       [](auto& s) { s.Generator.SetPwdMinLength(1), s.Generator.SetPwdLength(1); }},
      {"no character class keeps upper case", "[Generator]\nBig=0\nSmall=0\nNumber=0\nSpecial=0",
       [](auto& s) { s.Generator.Small = s.Generator.Number = false; }},
      {"one class is enough", "[Generator]\nBig=0\nSmall=0\nNumber=0\nSpecial=1",
       [](auto& s) { s.Generator.Big = s.Generator.Small = s.Generator.Number = false, s.Generator.Special = true; }},
  };
  for (const TCase& c : cases) {
    TCreatorSettings expected = ReadSettings(TIniFile::Parse(""), kNow);
    c.Expected(expected);
    // An EXPECT lets the remaining cases run after a failure, and the name tells which one it was.
    EXPECT_EQ(Written(ReadSettings(TIniFile::Parse(c.Text), kNow)), Written(expected)) << c.Name;
  }
}

TEST(CreatorSettingsTest, WritingKeepsEverythingElseOfTheFile) {
  // The section Dropbox and the key Eigenes are not among the settings written, so they show
  // whether foreign content survives.
  TIniFile ini = TIniFile::Parse(
      "; Velmora Pakton\n[Dropbox]\nAccessToken=geschützt\n\n[General]\nNamePattern=Alt\nEigenes=x\n");
  TCreatorSettings settings = ReadSettings(ini, kNow);
  settings.NamePattern = "Neu";
  WriteSettings(settings, ini);
  // Parsing the text again checks what a later start would read, not what the object still holds
  // in memory.
  const TIniFile back = TIniFile::Parse(ini.Text());
  EXPECT_TRUE(ini.Text().starts_with("; Velmora Pakton\n[Dropbox]\nAccessToken=geschützt\n"));
  EXPECT_EQ(back.ReadString("General", "Eigenes"), "x");
  EXPECT_EQ(back.ReadString("General", "NamePattern"), "Neu");
  EXPECT_EQ(Written(ReadSettings(back, kNow)), Written(settings)) << "read back the same";
}

TEST(CreatorSettingsTest, CloudSectionsAreErasedAndCopiedWhole) {
  // Dropbox is missing here and Old is missing from GDrive, so the copy has to remove both from
  // the target: merging key by key would leave them behind.
  const TIniFile user = TIniFile::Parse("[GDrive]\nToken=u1\n[HiDrive]\nToken=u2\nRefresh=u3\n[General]\nA=1\n");
  TIniFile other = TIniFile::Parse("[Dropbox]\nToken=a1\n[GDrive]\nToken=a2\nOld=a3\n[General]\nA=2\n");
  CopyCloudSections(user, other);
  EXPECT_FALSE(other.SectionExists("Dropbox"));
  EXPECT_EQ(other.ReadSection("GDrive"), std::vector<std::string>{"Token"});
  EXPECT_EQ(other.ReadString("GDrive", "Token"), "u1");
  EXPECT_EQ(other.ReadString("HiDrive", "Refresh"), "u3");
  EXPECT_EQ(other.ReadString("General", "A"), "2");
  EraseCloudSections(other);
  for (std::string_view section : kCloudSections) EXPECT_FALSE(other.SectionExists(section)) << section;
  EXPECT_TRUE(other.SectionExists("General"));
}

TEST(CreatorSettingsTest, TheSettingsPagesRulesBetweenControls) {
  TCreatorSettings settings;
  settings.SetLoadLastJob(true);
  EXPECT_FALSE(settings.LoadLastTheme);
  settings.SetLoadLastTheme(true);
  EXPECT_FALSE(settings.LoadLastJob);
  settings.SetLoadLastTheme(false);
  EXPECT_FALSE(settings.LoadLastJob) << "clearing one box does not check the other";

  TGeneratorSettings& generator = settings.Generator;
  // The steps build on each other. The default length 12 rises to 20 with the minimum, the 15
  // asked for next ends at 20 again, and a spacing of 40 is cut to 20 - 1 = 19.
  generator.SetPwdMinLength(20);
  EXPECT_EQ(generator.PwdLength(), 20) << "a longer minimum raises the length";
  generator.SetPwdLength(15);
  EXPECT_EQ(generator.PwdLength(), 20) << "the minimum is the length's lower bound";
  generator.SetSeperatorlength(40);
  EXPECT_EQ(generator.Seperatorlength(), 19);
  // The minimum has to come down first, or the length 4 would be lifted back to 20. With length 4
  // the spacing of 19 drops to 3.
  generator.SetPwdMinLength(3);
  generator.SetPwdLength(4);
  EXPECT_EQ(generator.Seperatorlength(), 3) << "a shorter length pulls the spacing down";
  // An own set of blanks counts as none, so the character classes still apply. Real characters
  // replace the classes.
  generator.Personal = "  ";
  EXPECT_TRUE(generator.ClassesApply());
  generator.Personal = "abc";
  EXPECT_FALSE(generator.ClassesApply());
}

}  // namespace
}  // namespace pakton
