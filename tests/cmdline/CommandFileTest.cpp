/*
 * Feeds command files in INI form to the parser through /COF and checks whether they are accepted,
 * which messages come out in which order, and what ends up in the command. The text is written to
 * job.cof in the fixture's private folder before Parse runs, so a text that is meant to pass may
 * name only input files already there. Section names, keys and type words count in any mix of
 * case.
 */
#include <gtest/gtest.h>

#include "ParserFixture.h"
#include "CommandLine.h"

namespace pakton {
namespace {

using Messages = std::vector<std::string>;

struct TCommandFileCase {
  const char* What;
  const char* Text;
  bool Accepted;
  Messages Expected;
};

class CommandFileTest : public test::TParserTest {
protected:
  // The list case names list.txt; a list kind without an existing file costs the whole command
  // file its acceptance.
  CommandFileTest() {
    Work.Dir().Write("job.jsd", "job");
    Work.Dir().Write("list.txt", "a\n");
    Work.Dir().Write("src/a.txt", "a");
    Work.Dir().Write("setup.sh", "#!/bin/sh\n");
  }
};

TEST_F(CommandFileTest, SectionsKeysAndSums) {
  const Messages rejected = {"Ungültige Parameterkombination in Kommandodatei!"};
  // A failed check does not stop the reading. The later ones still run and report in file order,
  // and in this table the combination message closes each rejection.
  const std::vector<TCommandFileCase> cases = {
      {"password p with target and source",
       "[Password]\nType=p\nSpecific=x\n[Target]\nName=out/p.exe\n[Source]\nType=S\nSpecific=src\n",
       false, rejected},
      {"the same with a job",
       "[Job]\nName=job.jsd\n[Password]\nType=P\nSpecific=x\n", true, {}},
      {"list, target, source", "[password]\ntype=PL\nspecific=list.txt\n[TARGET]\nname=p.zip\n"
                               "[Source]\nType=/sr\nSpecific=src\n", true, {}},
      {"generator", "[Password]\nType=gen\nSpecific=n=2\n[Target]\nName=p\n[Source]\nType=S\n"
                    "Specific=src\n", true, {}},
      {"unknown password type", "[Job]\nName=job.jsd\n[Password]\nType=xyz\n", false,
       {"Kein erkannter Passworttyp!", "Ungültige Parameterkombination in Kommandodatei!"}},
      {"list kind without file", "[Job]\nName=job.jsd\n[Password]\nType=pls\n", false,
       {"Passwortlistendatei existiert nicht!", "Ungültige Parameterkombination in Kommandodatei!"}},
      {"adds, misc and installer checks in order",
       "[Job]\nName=job.jsd\n[Adds]\nTXT=q.txt\nWAV=v.wav\n[C]\nType=rar\n[Misc]\nSilent=ja\n"
       "Mail=+\nOS=mac\n[II]\nEX=none.exe\nII=+\n",
       false,
       {"Textdatei existiert nicht!", "Sprachnotiz existiert nicht!",
        "Parameter für Kompression fehlerhaft!", "Parameter für Silent fehlerhaft!",
        "Parameter für Zielsystem fehlerhaft! Erlaubt sind linux und windows.",
        "Executable existiert nicht!", "Ungültige Parameterkombination in Kommandodatei!"}},
      {"empty file", "", false, rejected},
  };
  for (const TCommandFileCase& c : cases) {
    Work.Dir().Write("job.cof", c.Text);
    // Switches before COF are forgotten; those after it are never read.
    EXPECT_EQ(Parse({"/P", "x", "/COF", "job.cof", "/X", "7"}), c.Accepted) << c.What;
    EXPECT_EQ(Shown, c.Expected) << c.What;
  }
}

TEST_F(CommandFileTest, ValuesAndFlags) {
  // Both spellings of the Misc section count: SP, REL and Silent come from the first, os from the
  // second.
  Work.Dir().Write("job.cof",
                   "[Job]\nName=job.jsd\n[II]\nEX=setup.sh\nII=+\n[Misc]\nSP=+\nREL=+\nSilent=+\n"
                   "[PHP]\nURL=https://example.org/k.php\n[misc]\nos=Windows\n");
  ASSERT_TRUE(Parse({"/COF", "job.cof"}));
  EXPECT_EQ(Command.paraJob, (Work / "job.jsd").string());
  EXPECT_EQ(Command.paraExecute, (Work / "setup.sh").string());
  EXPECT_EQ(Command.paraOS, TRecipientSystem::rsWindows);
  for (const TSwitch flag : {swJ, swEX, swII, swSP, swREL, swSI, swPHP, swCOF, swOS})
    EXPECT_TRUE(Command.Has(flag)) << flag;
  // The file has no Password section, so this flag must stay clear; the job alone makes the
  // combination valid.
  EXPECT_FALSE(Command.Has(swP));
  EXPECT_TRUE(Command.ControlScriptGiven);
}

TEST_F(CommandFileTest, MissingFileIsReportedTwice) {
  EXPECT_FALSE(Parse({"/COF", "none.cof"}));
  // Two checks notice the missing file, one after the other, and no combination message follows
  // them.
  EXPECT_EQ(Shown, (Messages{"Kommandodatei existiert nicht!", "Kommandodatei nicht gefunden!"}));
}

}  // namespace
}  // namespace pakton
