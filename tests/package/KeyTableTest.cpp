/*
 * Checks that a master key stored under several passwords in an XML table comes back through each
 * of them and not through others. BuildKeyTable writes the text, and FindMasterKey or HasKeyTable
 * reads it back, often after the text was cut or altered by the string helpers here. Those helpers
 * search for literal tags instead of parsing, so they depend on the exact form that the first test
 * pins down. The tests share no state.
 */
#include "package/KeyTable.h"

#include <gtest/gtest.h>

#include <thread>

#include "crypto/Base64.h"
#include "crypto/KeyDerivation.h"
#include "TestSupport.h"
#include "ThreadStartLimit.h"

namespace pakton {
namespace {

// The fixed seed gives the same bytes on each call, so tests can compare a found key with a fresh
// call.
TBytes MasterKey() { return ToBytes(test::PseudoRandomBytes(kMasterKeySize, 42)); }

// The table with only its entry number `keep` (from 0) left.
std::string OnlyEntry(const std::string& table, size_t keep) {
  // Needs a table with at least one entry: the head ends at the first opening tag, the tail starts
  // after the last closing one.
  std::string result = table.substr(0, table.find("<ENTRY>"));
  size_t at = 0;
  for (size_t i = 0; (at = table.find("<ENTRY>", at)) != std::string::npos; ++i) {
    // 8 is the length of the closing tag, so end lies just past the entry and the next search
    // starts there.
    const size_t end = table.find("</ENTRY>", at) + 8;
    if (i == keep) result += table.substr(at, end - at);
    at = end;
  }
  return result + table.substr(table.rfind("</ENTRY>") + 8);
}

// The text of the first element `name` in table.
std::string ElementText(const std::string& table, const std::string& name, size_t from = 0) {
  // The 2 counts the angle brackets: for SALT the text starts 6 characters after the tag's start.
  // The element must exist, as the search result is used as it is.
  const size_t start = table.find("<" + name + ">", from) + name.size() + 2;
  return table.substr(start, table.find("</" + name + ">", start) - start);
}

bool IsBase64(const std::string& text, size_t length) {
  return text.size() == length &&
         text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") ==
             std::string::npos;
}

TEST(KeyTableTest, SerialisedFormIsExact) {
  const std::string table = BuildKeyTable({"Geheim-123"}, MasterKey());
  const std::string salt = ElementText(table, "SALT"), em = ElementText(table, "EM"),
                    check = ElementText(table, "CHECK");
  EXPECT_TRUE(IsBase64(salt, 28)) << salt;
  EXPECT_TRUE(IsBase64(em, 160)) << em;
  EXPECT_TRUE(IsBase64(check, 76)) << check;
  // The three values differ from run to run, so they are taken from the table itself and only the
  // text around them is fixed.
  EXPECT_EQ(table,
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
            "<Root>\r\n"
            "  <TABLE>\r\n"
            "    <ENTRY>\r\n"
            "      <SALT>" + salt + "</SALT>\r\n"
            "      <EM>" + em + "</EM>\r\n"
            "      <CHECK>" + check + "</CHECK>\r\n"
            "    </ENTRY>\r\n"
            "  </TABLE>\r\n"
            "</Root>");
  // 20 bytes fill seven groups of four characters, which gives the 28 above.
  EXPECT_EQ(Base64DecodeToBytes(salt).size(), 20u);
}

TEST(KeyTableTest, EveryPasswordOpensItsOwnEntryInListOrder) {
  const TSecretStrings passwords = {"eins", "zwei", "drei", "vier-fünf"};
  const TBytes master = MasterKey();
  const auto caller = std::this_thread::get_id();
  std::vector<int> progress;
  bool otherThread = false;
  // The callback changes plain variables without a lock, which is sound only because it runs on
  // the calling thread, as checked below.
  const std::string table = BuildKeyTable(passwords, master, [&](int percent) {
    progress.push_back(percent);
    otherThread |= std::this_thread::get_id() != caller;
  });
  EXPECT_FALSE(otherThread);
  // One call at the start and one per entry: four passwords give steps of 25.
  EXPECT_EQ(progress, (std::vector<int>{0, 25, 50, 75, 100}));
  for (size_t k = 0; k < passwords.size(); ++k) {
    // With a single entry left, a password cannot succeed through a neighbouring entry, which also
    // proves the order.
    const std::string single = OnlyEntry(table, k);
    for (size_t j = 0; j < passwords.size(); ++j)
      EXPECT_EQ(FindMasterKey(single, passwords[j]).has_value(), j == k) << k << " " << j;
  }
  EXPECT_EQ(FindMasterKey(table, "drei"), master);
  EXPECT_EQ(FindMasterKey(table, "vierfünf"), master);       // the dash is not part of the key
  EXPECT_EQ(FindMasterKey(table, "  vier-fünf\t"), master);  // the stub trims what was typed
  EXPECT_FALSE(FindMasterKey(table, "fünf").has_value());
}

// Under a thread limit the entries are made on fewer threads or on the caller's own.
TEST(KeyTableTest, ThreadLimitStillGivesEveryEntryInOrder) {
  const TSecretStrings passwords = {"eins", "zwei", "drei", "vier", "fünf"};
  for (const int allowed : {0, 1}) {
    const test::TThreadStartLimit limit(allowed);
    std::vector<int> progress;
    const std::string table = BuildKeyTable(passwords, MasterKey(), [&](int percent) { progress.push_back(percent); });
    EXPECT_EQ(progress, (std::vector<int>{0, 20, 40, 60, 80, 100})) << allowed;
    for (size_t k = 0; k < passwords.size(); ++k) {
      EXPECT_EQ(FindMasterKey(OnlyEntry(table, k), passwords[k]), MasterKey()) << allowed << " " << k;
    }
    EXPECT_FALSE(FindMasterKey(table, "sechs").has_value()) << allowed;
    // Refusals are expected only where the machine has more hardware threads than allowed. The
    // count may also be 0 when unknown, and then nothing is checked.
    if (std::thread::hardware_concurrency() > static_cast<unsigned>(allowed)) {
      EXPECT_GT(limit.Refused(), 0) << allowed;
    }
  }
}

TEST(KeyTableTest, SamePasswordTwiceGetsTwoSalts) {
  const std::string table = BuildKeyTable({"gleich", "gleich"}, MasterKey());
  // Searching from the first closing tag skips the first salt and finds the second entry's.
  EXPECT_NE(ElementText(table, "SALT"), ElementText(table, "SALT", table.find("</SALT>")));
  EXPECT_EQ(FindMasterKey(table, "gleich"), MasterKey());
}

// Continues behind the inserted text, so a replacement containing the searched text is not
// replaced again. The searched text must not be empty.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

TEST(KeyTableTest, StubReadsTheTableByElementNames) {
  const std::string table = BuildKeyTable({"pw"}, MasterKey());
  EXPECT_TRUE(HasKeyTable(table));
  // Without the leading bracket the pattern fits opening and closing tags alike, so the renamed
  // elements still match up.
  EXPECT_FALSE(HasKeyTable(Replaced(table, "TABLE>", "TAFEL>")));
  EXPECT_FALSE(FindMasterKey(Replaced(table, "TABLE>", "TAFEL>"), "pw").has_value());
  EXPECT_FALSE(FindMasterKey(Replaced(table, "SALT>", "salt>"), "pw").has_value());
  // CHECK moved in front of SALT: the children are found by name.
  const std::string check = "\r\n      <CHECK>" + ElementText(table, "CHECK") + "</CHECK>";
  std::string moved = Replaced(table, check, "");
  moved.insert(moved.find("\r\n      <SALT>"), check);
  // Equal texts would mean CHECK already stood before SALT, and the lookup below would prove
  // nothing about order.
  EXPECT_NE(moved, table);
  EXPECT_EQ(FindMasterKey(moved, "pw"), MasterKey());
}

}  // namespace
}  // namespace pakton
