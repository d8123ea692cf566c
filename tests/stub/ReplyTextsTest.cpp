/*
 * Checks two text conversions for the reply window: a dropped list of addresses into local paths,
 * and a filter of text and pattern pairs into the form the file chooser takes.
 */
#include <gtest/gtest.h>

#include "StubReply.h"

namespace pakton {
namespace {

TEST(DroppedFilePaths, LocalAddressesDecodedOthersSkipped) {
  const std::string dropped =
      "file:///home/anna/Antwort%201%20(%C3%A4).txt\r\n"
      "# comment of the list\r\n"
      "file://localhost/tmp/b.txt\r\n"
      "FILE:///tmp/C.TXT\n"
      "file://server/share/d.txt\r\n"
      "https://example.org/e.txt\r\n"
      "/tmp/plain path.txt\n"
      "file:///tmp/100%25%zz%4\r\n"
      "file:///tmp/cut%00.txt\r\n"
      "\r\n";
  // Bad escapes such as %zz and the cut-off %4 stay as written, but %00 drops its whole line,
  // since a path cannot hold a zero byte.
  EXPECT_EQ(DroppedFilePaths(dropped),
            (std::vector<std::string>{"/home/anna/Antwort 1 (ä).txt", "/tmp/b.txt", "/tmp/C.TXT",
                                      "/tmp/plain path.txt", "/tmp/100%%zz%4"}));
  EXPECT_TRUE(DroppedFilePaths("").empty());
}

TEST(FileChooserFilter, PairsOfTextAndPatterns) {
  // "*.*" becomes "*", several endings share one brace group, and "key*", which is no "*.ending"
  // pattern, is left out.
  const std::pair<const char*, const char*> cases[] = {
      {"Schlüsseldatei (*.waf)|*.waf|Alle Dateien (*.*)|*.*",
       "Schlüsseldatei (*.waf)\t*.waf\nAlle Dateien (*.*)\t*"},
      {"Schlüssel|*.waf;*.key", "Schlüssel\t*.{waf,key}"},
      {"Gemischt|*.waf;key*", "Gemischt\t*.waf"},
      {"Ohne Muster", ""},
      {"", ""},
  };
  for (const auto& [filter, expected] : cases) EXPECT_EQ(FileChooserFilter(filter), expected) << filter;
}

}  // namespace
}  // namespace pakton
