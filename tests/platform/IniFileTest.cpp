/*
 * Checks reading, editing and saving of INI documents. Parsing keeps the original text, so reads
 * can be forgiving about case and blanks while edits touch only the lines they concern. The edit
 * test drives this with a table of input, change and full expected text, compared byte for byte.
 * Saving must replace the file as a whole, keep its mode and leave nothing beside it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "TestSupport.h"
#include "platform/IniFile.h"

namespace pakton {
namespace {

TEST(IniFile, SectionsKeysAndValuesAsThePlatformReadsThem) {
  // The input packs the awkward cases together: a byte order mark, a key ahead of the first
  // header, blanks around name and value, a quoted value, a repeated key, a line without an equals
  // sign, and mixed line ends.
  const auto ini = TIniFile::Parse(
      "\xEF\xBB\xBF; comment\r\n"
      "top=outside\r\n"
      "[Params]\r\n"
      "  Password =  mit Leerzeichen  \r\n"
      "Target=\"C:\\Ziel mit = Zeichen\"\r\n"
      "Execute=1\r\n"
      "Execute=0\r\n"
      "no equals sign\r\n"
      "[other]\n"
      "Password=anders\n"
      "Empty=\n");
  EXPECT_EQ(ini.ReadString("params", "PASSWORD"), "mit Leerzeichen");
  // The line splits at its first equals sign, so the second one stays in the value; the enclosing
  // quotes are removed.
  EXPECT_EQ(ini.ReadString("Params", "Target"), "C:\\Ziel mit = Zeichen");
  EXPECT_EQ(ini.ReadString("Params", "Execute"), "1");  // the first occurrence wins
  EXPECT_EQ(ini.ReadString("Other", "Password"), "anders");
  // Keys ahead of the first header belong to the section with the empty name.
  EXPECT_EQ(ini.ReadString("", "top"), "outside");
  EXPECT_TRUE(ini.HasKey("other", "empty"));
  // A key that is present with nothing after the equals sign gives the empty string; the default
  // is only for keys that are missing.
  EXPECT_EQ(ini.ReadString("other", "empty", "default"), "");
  EXPECT_FALSE(ini.HasKey("Params", "Open"));
  EXPECT_EQ(ini.ReadString("Params", "Open", "0"), "0");
}

TEST(IniFile, MissingFileIsEmpty) {
  test::TTempDir dir;
  // Loading a file that does not exist gives an empty document instead of an error, so each read
  // returns its default.
  EXPECT_EQ(TIniFile::Load(dir / "none.ini").ReadString("a", "b", "d"), "d");
  const auto path = dir.Write("p.ini", "[A]\nb=c");  // no final line break
  EXPECT_EQ(TIniFile::Load(path).ReadString("a", "B"), "c");
}

TEST(IniFile, NumbersAndBooleansAsTheSettingsStoreThem) {
  const auto ini = TIniFile::Parse("[S]\nA=12\nB= -3 \nC=1x\nD=0\nE=yes\nF=+7\n");
  EXPECT_EQ(ini.ReadInteger("s", "a", 5), 12);
  EXPECT_EQ(ini.ReadInteger("s", "b", 5), -3);
  // "1x" is not read as 1: the whole value must be a number, or the default applies.
  EXPECT_EQ(ini.ReadInteger("s", "c", 5), 5);
  EXPECT_EQ(ini.ReadInteger("s", "f", 5), 7);
  EXPECT_EQ(ini.ReadInteger("s", "missing", 5), 5);
  // Booleans go through the number: 12 is not zero and so true, 0 is false even against a default
  // of true.
  EXPECT_TRUE(ini.ReadBool("s", "a", false));
  EXPECT_FALSE(ini.ReadBool("s", "d", true));
  EXPECT_TRUE(ini.ReadBool("s", "e", true));  // not a number: the default
  EXPECT_FALSE(ini.ReadBool("s", "e", false));
}

// Edits change only their own lines: other keys, order, case, comments and line ends stay.
TEST(IniFile, EditsKeepEverythingElse) {
  // Holds the edit as a function, so one loop can run single writes and sequences of deletions
  // alike. In and Out are complete documents, which makes an unwanted change anywhere visible.
  struct TCase {
    const char* Name;
    const char* In;
    std::function<void(TIniFile&)> Edit;
    const char* Out;
  };
  // Small differences in the endings are deliberate. In the third case the input has no final line
  // break, and the output has none either, although a blank line and a section were added. Line
  // ends follow the document, with CR LF only where there is nothing to follow.
  const std::vector<TCase> cases = {
      {"replace in place keeps the key's spelling",
       "; Einstellungen\r\n[General]\r\nFirstStart=1\r\nUnknown=x\r\n",
       [](TIniFile& ini) { ini.WriteBool("GENERAL", "firststart", false); },
       "; Einstellungen\r\n[General]\r\nFirstStart=0\r\nUnknown=x\r\n"},
      {"a new key joins the end of its section, before the blank line",
       "[A]\na=1\n\n[B]\nb=2\n",
       [](TIniFile& ini) { ini.WriteString("a", "New", "v"); },
       "[A]\na=1\nNew=v\n\n[B]\nb=2\n"},
      {"a new section goes to the end after a blank line, in the file's line ends",
       "[A]\r\na=1",
       [](TIniFile& ini) { ini.WriteInteger("Jobs", "Fastjump", 2); },
       "[A]\r\na=1\r\n\r\n[Jobs]\r\nFastjump=2"},
      {"a new document uses CR LF",
       "",
       [](TIniFile& ini) { ini.WriteString("Settings", "Kompression", "*.zip *.rar"); },
       "[Settings]\r\nKompression=*.zip *.rar\r\n"},
      {"a key before the first header stays there",
       "top=1\n[A]\na=1\n",
       [](TIniFile& ini) { ini.WriteString("", "second", "2"); },
       "top=1\nsecond=2\n[A]\na=1\n"},
      {"deleting removes every occurrence, erasing removes the header too",
       "\xEF\xBB\xBF[A]\na=1\nA=2\nb=3\n[B]\nc=4\n",
       [](TIniFile& ini) {
         // Removes both "a=1" and "A=2", as key names ignore case. Deleting only the first would
         // bring the second to light, since reads take the first occurrence.
         ini.DeleteKey("a", "A");
         ini.EraseSection("b");
       },
       "\xEF\xBB\xBF[A]\nb=3\n"},
      {"a value with an equals sign and blanks is written as given",
       "[P]\nTarget=\"x\"\n",
       [](TIniFile& ini) { ini.WriteString("P", "Target", " a = b "); },
       "[P]\nTarget= a = b \n"},
  };
  for (const TCase& c : cases) {
    TIniFile ini = TIniFile::Parse(c.In);
    c.Edit(ini);
    EXPECT_EQ(ini.Text(), c.Out) << c.Name;
  }
}

TEST(IniFile, SectionsAndKeysListedInFileOrder) {
  const auto ini = TIniFile::Parse("[B]\nz=1\nY=2\nz=3\n[a]\nk=1\n[b]\nx=4\n");
  // "[b]" is the same section as "[B]", so it is listed once, in the spelling met first.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"B", "a"}));
  // Keys are gathered from both parts of the section. The second "z" is left out, and "x" from the
  // later part comes last.
  EXPECT_EQ(ini.ReadSection("b"), (std::vector<std::string>{"z", "Y", "x"}));
  EXPECT_TRUE(ini.SectionExists("A"));
  EXPECT_FALSE(ini.SectionExists("C"));
}

TEST(IniFile, SaveReplacesTheFileWhole) {
  test::TTempDir dir;
  const auto path = dir.Write("s.ini", "[A]\nb=c\n");
  // Sets a mode narrower than usual defaults, so the check after saving can tell a kept mode from
  // one newly assigned.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  TIniFile ini = TIniFile::Load(path);
  ini.WriteString("A", "b", "d");
  ini.Save(path);
  EXPECT_EQ(ReadWholeFile(path), "[A]\nb=d\n");
  EXPECT_EQ(std::filesystem::status(path).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);  // no temporary left
  // Saving does not create missing folders; it reports an error.
  EXPECT_THROW(ini.Save(dir / "missing" / "s.ini"), EFileError);
}

}  // namespace
}  // namespace pakton
