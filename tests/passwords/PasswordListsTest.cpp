/*
 * Pins the text formats in which passwords are stored: marked keys, password lists, key files and
 * package logs. Tests write through a save or append function, or place raw bytes, and compare the
 * result with exact file contents or with what a loader returns. The loaders remove markers and
 * cope with several encodings, while ReadListLines hands lines back with their markers. The last
 * test makes close fail under one writer after another and expects each to throw.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>

#include "FileCallFaults.h"
#include "TestSupport.h"
#include "passwords/DataProtection.h"
#include "passwords/PasswordLists.h"
#include "passwords/SUPasswords.h"
#include "platform/Codepage.h"

namespace pakton {
namespace {

using TLines = std::vector<std::string>;

TEST(PasswordLists, ExtractMarked) {
  struct TCase {
    std::string Text;
    std::string Key;
    std::string Uid;
  };
  // Both markers must be present, but their order is free: with the end marker first, the key is
  // the text in front of it. Blanks around a key are trimmed. The long forms match in any case,
  // the short forms only in capitals.
  const TCase cases[] = {
      {"Hallo, hier der Schlüssel: [luk]  geheim-123 [/luk] Gruß", "geheim-123", ""},
      {"[LuK]a[/lUK]", "a", ""},
      {"[UK]kurz[/UK]", "kurz", ""},
      {"[uk]kurz[/uk]", "", ""},  // the short form only in upper case
      {"[Uk]kurz[/UK]", "", ""},
      {"nur [luk]Anfang", "", ""},
      {"nur Ende[/luk]", "", ""},
      {"vorher[/luk] dann [luk]nachher", "vorher", ""},  // end marker first
      {"[luk]eins[/luk][luk]zwei[/luk]", "eins", ""},
      {"[luk]x[luk]y[/luk]", "x[UK]y", ""},  // from the first start marker, markers unified
      {"[luid]ann[/luid] [LUK]k[/LUK]", "k", "ann"},
      {"[UID] bob [/UID]", "", "bob"},
      {"[uid]bob[/uid]", "", ""},
      {"[luk][/luk]", "", ""},
      {"[luk]äöü[/luk]", "äöü", ""},
  };
  for (const auto& c : cases) {
    const auto marked = ExtractMarked(c.Text);
    EXPECT_EQ(marked.Key, c.Key) << c.Text;
    EXPECT_EQ(marked.Uid, c.Uid) << c.Text;
  }
}

TEST(PasswordLists, SavedListsLoadBack) {
  test::TTempDir dir;
  const TLines entries = {"  first", "zwei-ä", " spaced ", "last  "};
  for (const bool markers : {false, true}) {
    SavePasswordList(dir / "list.pwl", entries, markers);
    // Marked entries are trimmed one by one. Without markers only the two ends of the whole text
    // lose their blanks, so " spaced " in the middle keeps its own.
    const TLines expected = markers ? TLines{"first", "zwei-ä", "spaced", "last"}
                                    : TLines{"first", "zwei-ä", " spaced ", "last"};
    EXPECT_EQ(LoadPasswordList(dir / "list.pwl"), expected) << "markers " << markers;
  }
  // The loop ended with markers switched on, so the file now holds the marked form, which replaced
  // the plain list. Blanks are saved as given and trimmed only on loading, and no line break
  // follows the last entry.
  EXPECT_EQ(ReadWholeFile(dir / "list.pwl"),
            "[luk]  first[/luk]\r\n[luk]zwei-ä[/luk]\r\n[luk] spaced [/luk]\r\n[luk]last  [/luk]");
  // The command-line reader keeps markers.
  EXPECT_EQ(ReadListLines(dir / "list.pwl")[1], "[luk]zwei-ä[/luk]");

  struct stat info{};
  // An assertion that stops the test, because the mode below means nothing if stat failed.
  ASSERT_EQ(::stat((dir / "list.pwl").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(PasswordLists, LoadKeepsTheFirstLinesUpToTheLimit) {
  test::TTempDir dir;
  std::string text;
  for (int i = 0; i < 150; ++i) text += "pw" + std::to_string(i) + "\r\n";
  const auto lines = LoadPasswordList(dir.Write("long.pwl", text));
  // Ends the test on a wrong size, since front and back are undefined on an empty list. With 150
  // lines written and pw99 expected last, the limit is 100.
  ASSERT_EQ(lines.size(), kPasswordListLimit);
  EXPECT_EQ(lines.front(), "pw0");
  EXPECT_EQ(lines.back(), "pw99");
  EXPECT_EQ(LoadPasswordList(dir / "long.pwl", 3), (TLines{"pw0", "pw1", "pw2"}));
}

TEST(PasswordLists, ReadsEveryEncodingAListComesIn) {
  test::TTempDir dir;
  // The UTF-16 text contains zero bytes, so its length is given explicitly: 2 bytes of byte order
  // mark plus 10 characters of 2 bytes make 22. In the ANSI file, E4 followed by "s" is not valid
  // UTF-8, which sets it apart from the first file.
  const std::pair<const char*, std::string> files[] = {
      {"utf8.pwl", "K\xC3\xA4se\r\nzwei"},
      {"ansi.pwl", "K\xE4se\r\nzwei"},
      {"bom.pwl", "\xEF\xBB\xBFK\xC3\xA4se\nzwei\n"},
      {"utf16.pwl", std::string("\xFF\xFEK\0\xE4\0s\0e\0\r\0\n\0z\0w\0e\0i\0", 22)},
  };
  for (const auto& [name, bytes] : files)
    EXPECT_EQ(LoadPasswordList(dir.Write(name, bytes)), (TLines{"Käse", "zwei"})) << name;
}

TEST(PasswordLists, KeyFiles) {
  test::TTempDir dir;
  SaveKeyFile(dir / "key.waf", "geheim-ä");
  EXPECT_EQ(ReadWholeFile(dir / "key.waf"), "[luk]geheim-ä[/luk]");
  EXPECT_EQ(LoadKeyFile(dir / "key.waf"), "geheim-ä");

  SaveKeyFile(dir / "empty.waf", "");
  EXPECT_FALSE(std::filesystem::exists(dir / "empty.waf"));

  const std::string longKey = std::string(60, 'x') + std::string(60, 'y');
  // Without markers the text itself is the key, cut to 100 characters: 60 "x" and the first 40
  // "y".
  EXPECT_EQ(LoadKeyFile(dir.Write("plain.waf", longKey)), longKey.substr(0, 100));
  // The limit counts characters, not bytes. Each E4 byte becomes a two-byte "ä", so 100 of them
  // take 200 bytes; a byte limit would leave 100.
  EXPECT_EQ(LoadKeyFile(dir.Write("umlaut.waf", std::string(120, '\xE4'))).size(), 200u);  // 100 × "ä"
  EXPECT_EQ(LoadKeyFile(dir.Write("editor.waf", "plain password\n")), "plain password");
  EXPECT_EQ(LoadKeyFile(dir.Write("mail.txt", "Hi,\r\n[LUK] k1 [/luk]\r\nBye")), "k1");
}

TEST(PasswordLists, PackageLogsAreWindows1252WithCrLf) {
  test::TTempDir dir;
  const auto log = dir / "run.pll";
  AppendPackageLog(log, {{"/out/a.exe", "pw-ä"}, {"/out/b.zip", "pw€"}});
  // No mode is given, and the earlier lines survive: appending is the default.
  AppendPackageLog(log, {{"/out/c.cab", "x"}});
  EXPECT_EQ(ReadWholeFile(log),
            "/out/a.exe           pw-\xE4\r\n/out/b.zip           pw\x80\r\n/out/c.cab           x\r\n");

  AppendPackageLog(log, {{"/out/d.exe", "y"}}, TListFileMode::lfReplace);
  EXPECT_EQ(ReadWholeFile(log), "/out/d.exe           y\r\n");

  AppendPasswordLines(dir / "gen.pwl", {"a", "b"});
  EXPECT_EQ(LoadPasswordList(dir / "gen.pwl"), (TLines{"a", "b"}));
}

TEST(PasswordLists, LogThatWindows1252CannotHoldLeavesTheFileAlone) {
  test::TTempDir dir;
  const auto log = dir.Write("run.pll", "old\r\n");
  // The first entry could be encoded, but "Ł" and "ź" do not exist in Windows-1252. The unchanged
  // file shows that one bad entry keeps the whole batch out, including the good line before it.
  EXPECT_THROW(AppendPackageLog(log, {{"/out/a.exe", "ok"}, {"/out/b.exe", "Łódź"}}), ECodepageError);
  EXPECT_EQ(ReadWholeFile(log), "old\r\n");
}

// A close that fails can mean the data never reached the disk: every list and key writer
// must report it rather than leave a short file behind unnoticed.
TEST(PasswordLists, AFailedCloseIsAWriteFailure) {
  test::TTempDir dir;
  const TDataProtector protector({dir / "keys/protect.key", dir / "keys/machine.key"});
  // The last writer captures the protector by reference, so the protector has to be declared first
  // and outlive this table.
  const std::vector<std::pair<std::string, std::function<void(const std::filesystem::path&)>>> writers = {
      {"list.pwl", [](const auto& file) { SavePasswordList(file, {"eins", "zwei"}, false); }},
      {"key.waf", [](const auto& file) { SaveKeyFile(file, "geheim"); }},
      {"log.pll", [](const auto& file) { AppendPasswordLines(file, {"a"}, TListFileMode::lfAppend); }},
      {"stored.pw", [&](const auto& file) { TSUPassword("geheim").SaveToFile(file, protector); }},
  };
  for (const auto& [name, write] : writers) {
    const test::TFileCallFault fault(test::TFileCall::fcClose, name, EIO);
    // The writers need not share an exception type, so any exception counts. The check after it
    // confirms that exactly one close was made to fail.
    EXPECT_ANY_THROW(write(dir / name)) << name;
    EXPECT_EQ(fault.Failed(), 1) << name;
  }
}

}  // namespace
}  // namespace pakton
