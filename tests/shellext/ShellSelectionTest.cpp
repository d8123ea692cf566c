/*
 * Runs ReadShellSelection over a table of item lists, with /work as the folder that relative names
 * start from, and compares the two lists it returns: the paths taken and the items skipped. Taken
 * items come out as plain absolute paths, whether they went in as paths or as file addresses.
 * Skipped ones must come back exactly as handed in, still percent-encoded. The rows share no
 * state, so one can be added or moved without touching the others.
 */
#include "ShellSelection.h"

#include <gtest/gtest.h>

namespace pakton {
namespace {

using TStrings = std::vector<std::string>;

// What file managers hand over: paths, addresses of this machine, and what cannot be taken.
TEST(ShellSelectionTest, PathsAndAddresses) {
  struct TCase {
    const char* Name;
    TStrings Items;
    TStrings Paths;
    TStrings Skipped;
  };
  const TCase cases[] = {
      {"full paths stay as given", {"/home/ann/a b.txt", "/home/ann/-x"}, {"/home/ann/a b.txt", "/home/ann/-x"}, {}},
      {"relative paths against the folder", {"q1/a.txt", "./b", "../c"}, {"/work/q1/a.txt", "/work/b", "/c"}, {}},
      {"file addresses decoded",
       {"file:///home/ann/%C3%84rger%20%22x%22%24.txt", "file://localhost/tmp/%2Dy", "file:/tmp/z"},
       {"/home/ann/Ärger \"x\"$.txt", "/tmp/-y", "/tmp/z"},
       {}},
      {"letter case of scheme and host", {"FILE://LocalHost/tmp/a"}, {"/tmp/a"}, {}},
      {"other machines and virtual places",
       {"sftp://host/home/a", "smb://server/share/b", "trash:///c", "file://server/d", "/ok"},
       {"/ok"},
       {"sftp://host/home/a", "smb://server/share/b", "trash:///c", "file://server/d"}},
      {"line breaks cannot be carried",
       {"/tmp/a\nb", "/tmp/c\rd", "file:///tmp/e%0Af", "/tmp/g"},
       {"/tmp/g"},
       {"/tmp/a\nb", "/tmp/c\rd", "file:///tmp/e%0Af"}},
      {"damaged addresses", {"file:///a%G1", "file:///b%4", "file:///c%00d", "file://"}, {}, {"file:///a%G1", "file:///b%4", "file:///c%00d", "file://"}},
      {"empty items ignored", {"", "/a", ""}, {"/a"}, {}},
      {"order kept", {"/c", "file:///a", "b"}, {"/c", "/a", "/work/b"}, {}},
  };
  for (const TCase& test : cases) {
    const TShellSelection selection = ReadShellSelection(test.Items, "/work");
    EXPECT_EQ(selection.Paths, test.Paths) << test.Name;
    EXPECT_EQ(selection.Skipped, test.Skipped) << test.Name;
  }
}

}  // namespace
}  // namespace pakton
