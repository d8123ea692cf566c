#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/IniFile.h"

namespace pakton {
namespace {

TEST(IniFile, SectionsKeysAndValuesAsThePlatformReadsThem) {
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
  EXPECT_EQ(ini.ReadString("Params", "Target"), "C:\\Ziel mit = Zeichen");
  EXPECT_EQ(ini.ReadString("Params", "Execute"), "1");  // the first occurrence wins
  EXPECT_EQ(ini.ReadString("Other", "Password"), "anders");
  EXPECT_EQ(ini.ReadString("", "top"), "outside");
  EXPECT_TRUE(ini.HasKey("other", "empty"));
  EXPECT_EQ(ini.ReadString("other", "empty", "default"), "");
  EXPECT_FALSE(ini.HasKey("Params", "Open"));
  EXPECT_EQ(ini.ReadString("Params", "Open", "0"), "0");
}

TEST(IniFile, MissingFileIsEmpty) {
  test::TTempDir dir;
  EXPECT_EQ(TIniFile::Load(dir / "none.ini").ReadString("a", "b", "d"), "d");
  const auto path = dir.Write("p.ini", "[A]\nb=c");  // no final line break
  EXPECT_EQ(TIniFile::Load(path).ReadString("a", "B"), "c");
}

}  // namespace
}  // namespace pakton
