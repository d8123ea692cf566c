#include "package/KeyTable.h"

#include <gtest/gtest.h>

#include <regex>

#include "crypto/Base64.h"
#include "crypto/KeyDerivation.h"
#include "TestSupport.h"

namespace pakton {
namespace {

TBytes MasterKey() { return ToBytes(test::PseudoRandomBytes(kMasterKeySize, 42)); }

// The table with only its entry number `keep` (from 0) left.
std::string OnlyEntry(const std::string& table, size_t keep) {
  std::string result = table.substr(0, table.find("<ENTRY>"));
  size_t at = 0;
  for (size_t i = 0; (at = table.find("<ENTRY>", at)) != std::string::npos; ++i) {
    const size_t end = table.find("</ENTRY>", at) + 8;
    if (i == keep) result += table.substr(at, end - at);
    at = end;
  }
  return result + table.substr(table.rfind("</ENTRY>") + 8);
}

TEST(KeyTableTest, SerialisedFormIsExact) {
  const std::string table = BuildKeyTable({"Geheim-123"}, MasterKey());
  const std::regex shape(
      "<\\?xml version=\"1\\.0\" encoding=\"ISO-8859-1\"\\?>\r\n"
      "<Root>\r\n"
      "  <TABLE>\r\n"
      "    <ENTRY>\r\n"
      "      <SALT>[A-Za-z0-9+/]{27}=</SALT>\r\n"
      "      <EM>[A-Za-z0-9+/]{160}</EM>\r\n"
      "      <CHECK>[A-Za-z0-9+/]{75}=</CHECK>\r\n"
      "    </ENTRY>\r\n"
      "  </TABLE>\r\n"
      "</Root>");
  EXPECT_TRUE(std::regex_match(table, shape)) << table;
}

TEST(KeyTableTest, EveryPasswordOpensItsOwnEntryInListOrder) {
  const std::vector<std::string> passwords = {"eins", "zwei", "drei", "vier-fünf"};
  const TBytes master = MasterKey();
  std::vector<int> progress;
  const std::string table = BuildKeyTable(passwords, master, [&](int percent) { progress.push_back(percent); });
  EXPECT_EQ(progress, (std::vector<int>{0, 25, 50, 75, 100}));
  for (size_t k = 0; k < passwords.size(); ++k) {
    const std::string single = OnlyEntry(table, k);
    for (size_t j = 0; j < passwords.size(); ++j)
      EXPECT_EQ(FindMasterKey(single, passwords[j]).has_value(), j == k) << k << " " << j;
  }
  EXPECT_EQ(FindMasterKey(table, "drei"), master);
  EXPECT_EQ(FindMasterKey(table, "vierfünf"), master);       // the dash is not part of the key
  EXPECT_EQ(FindMasterKey(table, "  vier-fünf\t"), master);  // the stub trims what was typed
  EXPECT_FALSE(FindMasterKey(table, "fünf").has_value());
}

TEST(KeyTableTest, SamePasswordTwiceGetsTwoSalts) {
  const std::string table = BuildKeyTable({"gleich", "gleich"}, MasterKey());
  std::smatch first, second;
  const std::regex salt("<SALT>([^<]*)</SALT>");
  ASSERT_TRUE(std::regex_search(table, first, salt));
  const std::string rest = first.suffix();
  ASSERT_TRUE(std::regex_search(rest, second, salt));
  EXPECT_NE(first[1].str(), second[1].str());
  EXPECT_EQ(FindMasterKey(table, "gleich"), MasterKey());
}

TEST(KeyTableTest, StubReadsTheTableByElementNames) {
  const std::string table = BuildKeyTable({"pw"}, MasterKey());
  const auto replaced = [&](const std::string& from, const std::string& to) {
    return std::regex_replace(table, std::regex(from), to);
  };
  EXPECT_FALSE(HasKeyTable(replaced("TABLE>", "TAFEL>")));
  EXPECT_FALSE(FindMasterKey(replaced("TABLE>", "TAFEL>"), "pw").has_value());
  EXPECT_FALSE(FindMasterKey(replaced("SALT>", "salt>"), "pw").has_value());
  // CHECK moved in front of SALT: the children are found by name.
  const std::regex check("\r\n      <CHECK>[^<]*</CHECK>");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(table, found, check));
  std::string moved = std::regex_replace(table, check, "");
  moved.insert(moved.find("\r\n      <SALT>"), found.str());
  EXPECT_EQ(FindMasterKey(moved, "pw"), MasterKey());
  EXPECT_TRUE(HasKeyTable(table));
}

}  // namespace
}  // namespace pakton
