/*
 * Checks the command-line parser, from single switch names up to whole argument lists. Names are
 * looked up first, then come the sums that stand for combinations of switches, and then complete
 * calls through the fixture's Parse, which fills Command and collects the messages in Shown. A
 * switch that counts towards the combination adds a fixed amount, and the total must be one of the
 * accepted sums. A value that fails its check rejects the call even if the sum is a good one.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "ParserFixture.h"
#include "TestSupport.h"
#include "platform/Files.h"

namespace pakton {
namespace {

using Args = std::vector<std::string>;
using Messages = std::vector<std::string>;

TEST(SwitchIndexTest, ThreeFormsInAnyCase) {
  // One slash, one dash or nothing may stand before the name, and nothing may follow it: a
  // trailing blank already makes it unknown.
  const std::vector<std::pair<std::string, TSwitch>> cases = {
      {"/pl", swPL},    {"-Pl", swPL},   {"PL", swPL},     {"/PLL", swPLL},   {"p", swP},
      {"/SP", swSP},    {"-sp", swSP},   {"sp", swSP},     {"TXT", swTxt},    {"-Rtf", swRtf},
      {"/gens", swGENS}, {"cof", swCOF},  {"-CLO", swCLO},  {"ERTF", swERTF},  {"/si", swSI},
      {"/os", swOS},    {"-OS", swOS},
      {"mail", swUnknown}, {"--pl", swUnknown}, {"//pl", swUnknown}, {"", swUnknown},
      {"/", swUnknown}, {"pl ", swUnknown}, {"x", swUnknown}};
  for (const auto& [argument, index] : cases) EXPECT_EQ(SwitchIndex(argument), index) << argument;
}

// The man page documents exactly the switches the program knows, so neither can drift.
TEST(SwitchIndexTest, ManPageListsEverySwitch) {
  std::istringstream page(ReadWholeFile(test::SourceDataDir() / "../docs/man/paktoncmd.1"));
  std::set<TSwitch> documented;
  // entryNext is set at the end of a pass, so the line after .TP is the one read as an entry.
  // inSwitches drops again at the next .SH heading, which keeps the entries of other sections out.
  bool inSwitches = false, entryNext = false;
  for (std::string line; std::getline(page, line);) {
    if (line.rfind(".SH ", 0) == 0) inSwitches = line == ".SH SWITCHES";
    if (inSwitches && entryNext) {
      std::istringstream words(line);  // ".BI NAME value"
      std::string macro, name;
      words >> macro >> name;
      const TSwitch index = SwitchIndex(name);
      EXPECT_NE(index, swUnknown) << line;
      // insert returns false for a switch already in the set, so two spellings of one switch count
      // as a double entry.
      EXPECT_TRUE(documented.insert(index).second) << "twice: " << line;
    }
    entryNext = line == ".TP";
  }
  // swUnknown marks the end of the range. swMail is left out because SwitchIndex does not know the
  // word mail, so no entry could ever stand for it.
  for (int index = 0; index < swUnknown; ++index) {
    if (index != swMail) {
      EXPECT_TRUE(documented.count(static_cast<TSwitch>(index))) << index;
    }
  }
}

TEST(CombinationTest, AcceptedSumsOnly) {
  // Password and target make 6 and each source adds 8, so one source gives 14 and three give 30; a
  // job alone gives 32.
  for (const int sum : {13, 14, 29, 30, 32, 33, 34, 44, 45, 133, 134, 141, 142, 149, 157, 158, 165, 166})
    EXPECT_TRUE(IsValidCombination(sum)) << sum;
  // Two sources give 22, which is refused although 14 and 30 pass. 46 is a job's 32 plus the 14 of
  // password, target and source. The last value shows that 13 no longer passes once 999 is added.
  for (const int sum : {0, 1, 2, 4, 6, 8, 12, 22, 31, 46, 128, 167, 999, 999 + 13})
    EXPECT_FALSE(IsValidCombination(sum)) << sum;
}

TEST(CombinationTest, SilentSwitchNeedsSlashOrDash) {
  EXPECT_TRUE(HasSilentSwitch({"/P", "x", "/si", "+"}));
  EXPECT_TRUE(HasSilentSwitch({"-SI", "+"}));
  // SI has no sign in front and /SIX is a longer name, so neither counts.
  EXPECT_FALSE(HasSilentSwitch({"SI", "+", "/P", "/SIX"}));
}

struct TParseCase {
  const char* What;
  Args Arguments;
  bool Accepted;
  Messages Expected;
};

class ParseCommandLineTest : public test::TParserTest {
protected:
  // blocker is a file in the place where a target's folder would go, so making blocker/sub must
  // fail. Blau.tsd lies in the folder the fixture passes as the shared theme folder, which is why
  // /TH finds it by its bare name.
  ParseCommandLineTest() {
    Work.Dir().Write("list.txt", "a\nb\n");
    Work.Dir().Write("src/a.txt", "a");
    Work.Dir().Write("themes/Blau.tsd", "theme");
    Work.Dir().Write("setup.BAT", "x");
    Work.Dir().Write("blocker", "a file where a folder would have to be");
  }
};

TEST_F(ParseCommandLineTest, WalkChecksAndSums) {
  const Messages rejected = {"Ungültige Parameterkombination"};
  // An odd count ends the call with its own message alone. Otherwise each failed value adds a
  // message in argument order, the walk goes on, and the combination message comes last. Sources
  // are not looked up at this stage: the case with sum 30 passes with a and b, which the fixture
  // does not write.
  const std::vector<TParseCase> cases = {
      {"no arguments", {}, false, rejected},
      {"odd count", {"/P", "x", "/T"}, false,
       {"Fehlerhafte Parameterübergabe!\nEinem Schalter fehlt der zugehörige Parameter!"}},
      {"list, target, source: 13", {"/PL", "list.txt", "/T", "out/p.exe", "/S", "src"}, true, {}},
      {"password, target: 6", {"-p", "pw", "-t", "out/p.exe"}, false, rejected},
      {"two sources: 22", {"P", "pw", "T", "p.exe", "S", "src", "SR", "src"}, false, rejected},
      {"three sources: 30", {"P", "pw", "T", "p.exe", "S", "a", "S", "b", "S", "src"}, true, {}},
      {"generator counts as list", {"/GEN", "n=2", "/T", "p.exe", "/S", "src"}, true, {}},
      {"job alone: 32", {"/J", "list.txt"}, true, {}},
      {"source list, target, password: 134", {"/SL", "list.txt", "/T", "p.exe", "/P", "x"}, true, {}},
      {"sources and source list: 142", {"/S", "src", "/SL", "list.txt", "/T", "p.exe", "/P", "x"}, true, {}},
      {"missing list", {"/PL", "none.txt", "/T", "p.exe", "/S", "src"}, false,
       {"Passwortlistendatei existiert nicht!", "Ungültige Parameterkombination"}},
      {"unknown switch", {"/X", "7", "/P", "x", "/T", "p.exe", "/S", "src"}, false,
       {"Ungültiger Parameter: 7", "Ungültige Parameterkombination"}},
      {"ZIP in capitals", {"/C", "ZIP", "/P", "x", "/T", "p.exe", "/S", "src"}, true, {}},
      {"other archive", {"/C", "rar", "/P", "x", "/T", "p.exe", "/S", "src"}, false,
       {"Parameter für Kompression fehlerhaft!", "Ungültige Parameterkombination"}},
      {"SP not +", {"/SP", "ja", "/P", "x", "/T", "p.exe", "/S", "src"}, false,
       {"Parameter für Speichere Pfadangaben fehlerhaft!", "Ungültige Parameterkombination"}},
      {"plus flags", {"/SP", "+", "/REL", "+", "/II", "+", "/SI", "+", "/P", "x", "/T", "p.exe",
                      "/S", "src"}, true, {}},
      {"OS Windows", {"/OS", "Windows", "/P", "x", "/T", "p.exe", "/S", "src"}, true, {}},
      {"OS other", {"/OS", "mac", "/P", "x", "/T", "p.exe", "/S", "src"}, false,
       {"Parameter für Zielsystem fehlerhaft! Erlaubt sind linux und windows.", "Ungültige Parameterkombination"}},
      {"CLO db", {"/CLO", "db", "/P", "x", "/T", "p.exe", "/S", "src"}, true, {}},
      {"CLO other", {"/CLO", "xx", "/P", "x", "/T", "p.exe", "/S", "src"}, false,
       {"Falscher Cloud Parameter!", "Ungültige Parameterkombination"}},
      {"theme by name in the theme folder", {"/TH", "Blau.tsd", "/P", "x", "/T", "p.exe", "/S", "src"},
       true, {}},
      {"theme missing", {"/TH", "Rot.tsd", "/P", "x", "/T", "p.exe", "/S", "src"}, false,
       {"Themendatei existiert nicht!", "Ungültige Parameterkombination"}},
      {"empty control-script address", {"/PHP", "", "/P", "x", "/T", "p.exe", "/S", "src"}, false,
       {"Keine Internetadresse für PHP Skript angegeben!", "Ungültige Parameterkombination"}},
      {"target folder blocked by a file", {"/P", "x", "/T", "blocker/sub/p.exe", "/S", "src"}, false,
       {"Zielverzeichnis kann nicht angelegt werden!", "Ungültige Parameterkombination"}},
      {"empty target", {"/P", "x", "/T", "", "/S", "src"}, false,
       {"Ungültiger Parameter", "Ungültige Parameterkombination"}},
      {"several failures in order",
       {"/txt", "q.txt", "/rtf", "i.rtf", "/EX", "e.exe", "/NC", "nc.txt", "/WAV", "v.wav",
        "/ERTF", "m.rtf", "/SI", "ja", "/P", "x", "/T", "p.exe", "/S", "src"},
       false,
       {"Textdatei existiert nicht!", "Informationsdatei existiert nicht!",
        "Ausfühbare Datei existiert nicht!", "Nicht-Komprimieren-Liste existiert nicht!",
        "Sprachnotiz existiert nicht!", "Zu verschlüsselnde Nachricht existiert nicht!",
        "Parameter für Silent fehlerhaft!", "Ungültige Parameterkombination"}},
  };
  for (const TParseCase& c : cases) {
    EXPECT_EQ(Parse(c.Arguments), c.Accepted) << c.What;
    EXPECT_EQ(Shown, c.Expected) << c.What;
  }
}

TEST_F(ParseCommandLineTest, TargetBecomesAbsoluteExeAndItsFolderIsMade) {
  // The extension is replaced, not appended: paket.zip becomes paket.exe, and a name without one
  // gains .exe. Parsing itself makes the missing folders.
  ASSERT_TRUE(Parse({"/T", "deep/er/paket.zip", "/P", "x", "/S", "src"}));
  EXPECT_EQ(Command.paraTarget, (Work / "deep/er/paket.exe").string());
  EXPECT_TRUE(std::filesystem::is_directory(Work / "deep/er"));
  ASSERT_TRUE(Parse({"/T", "paket", "/P", "x", "/S", "src"}));
  EXPECT_EQ(Command.paraTarget, (Work / "paket.exe").string());
}

TEST_F(ParseCommandLineTest, FlagsValuesAndLaterPairsWin) {
  // /GENS stores its request where the name of a password list goes and sets the list flag besides
  // its own, so the sum is that of list, target and source, 13. /C appears twice; the later Cab
  // wins and is kept in small letters.
  ASSERT_TRUE(Parse({"/GENS", "n=3", "/T", "b.exe", "/S", "x;y", "/C", "zip", "/EX", "setup.BAT",
                     "/C", "Cab", "/II", "+"}));
  EXPECT_TRUE(Command.Has(swPL));
  EXPECT_TRUE(Command.Has(swGENS));
  EXPECT_FALSE(Command.Has(swGEN));
  EXPECT_TRUE(Command.Has(swII));
  EXPECT_EQ(Command.paraPasswordList, "n=3");
  EXPECT_EQ(Command.paraSource, "x;y");
  EXPECT_EQ(Command.paraTarget, (Work / "b.exe").string());
  EXPECT_EQ(Command.paraExecute, (Work / "setup.BAT").string());
  EXPECT_EQ(Command.paraCompression, "cab");
  EXPECT_EQ(Command.paraIsInstaller, "+");
  // No /OS was given, so this is the default.
  EXPECT_EQ(Command.paraOS, TRecipientSystem::rsLinux);
  // The Command of the first call is used again here, since Parse clears only the messages.
  ASSERT_TRUE(Parse({"/OS", "WINDOWS", "/P", "x", "/T", "b.exe", "/S", "src", "/OS", "linux", "/OS", "windows"}));
  EXPECT_EQ(Command.paraOS, TRecipientSystem::rsWindows);
}

}  // namespace
}  // namespace pakton
