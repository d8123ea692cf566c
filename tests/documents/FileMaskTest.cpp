/*
 * Checks the matching of file names against lists of wildcard masks separated by semicolons. A
 * table supplies masks, name and expected answer to one parameterised test; a name matches when
 * one mask of the list does. Separate tests cover malformed sets, which fail while the list is
 * built, and the splitter that cuts such lists into pieces.
 */
#include <gtest/gtest.h>

#include "documents/FileMask.h"

namespace pakton {
namespace {

struct TMaskCase {
  const char* Masks;
  const char* Name;
  bool Matches;
};

class MaskListTest : public testing::TestWithParam<TMaskCase> {};

TEST_P(MaskListTest, MatchesAsTheFileMaskRulesSay) {
  const TMaskCase& c = GetParam();
  EXPECT_EQ(TMaskList(c.Masks).Matches(c.Name), c.Matches)
      << "masks \"" << c.Masks << "\", name \"" << c.Name << "\"";
}

// A range given backwards, as in "[z-a]", covers the same letters. Case is ignored letter by
// letter, so "ß" doesn't match "SS". In "xaxbxbxcxc" the last star must stretch past the first "c"
// for the mask to reach the end of the name.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskListTest,
    testing::Values(
        TMaskCase{"*.tsd", "Blue.tsd", true}, TMaskCase{"*.tsd", "BLUE.TSD", true},
        TMaskCase{"*.tsd", "blue.tsd.bak", false}, TMaskCase{"*.tsd", ".tsd", true},
        TMaskCase{"*", "", true}, TMaskCase{"*", "anything at all", true},
        // Blanks around pieces go, blanks inside stay, empty pieces are ignored.
        TMaskCase{" *.a ; *.b ", "x.a", true}, TMaskCase{" *.a ; *.b ", "x.b", true},
        TMaskCase{" *.a ; *.b ", "x.c", false}, TMaskCase{"*.a;;*.b", "y.b", true},
        TMaskCase{"my file*", "My File 2.txt", true}, TMaskCase{"my file*", "myfile", false},
        TMaskCase{"", "x", false}, TMaskCase{" ; ;", "x", false},
        // "?" is one character, also when it takes several UTF-8 bytes.
        TMaskCase{"?.txt", "ä.txt", true}, TMaskCase{"?.txt", "ab.txt", false},
        TMaskCase{"?", "", false},
        TMaskCase{"Ä*", "äpfel", true}, TMaskCase{"straße", "STRASSE", false},
        // "*.*" is literal: it needs a dot.
        TMaskCase{"*.*", "README", false}, TMaskCase{"*.*", "a.b", true},
        TMaskCase{"[a-c]*", "Bx", true}, TMaskCase{"[A-C]*", "bx", true},
        TMaskCase{"[a-c]*", "dx", false}, TMaskCase{"[!a-c]*", "bx", false},
        TMaskCase{"[!a-c]*", "dx", true}, TMaskCase{"file[0-9x].log", "fileX.log", true},
        TMaskCase{"file[0-9x].log", "file.log", false}, TMaskCase{"[z-a]", "m", true},
        TMaskCase{"*a*b*c", "xaxbxbxcxc", true}, TMaskCase{"*a*b*c", "aaaaaaaaaaaaaaaaaaaab", false},
        // Malformed UTF-8 in a name counts as one unknown character per byte.
        TMaskCase{"?.x", "\xFF.x", true}, TMaskCase{"??.x", "\xFF.x", false}));

TEST(MaskListTest, RejectsSetsThatAreNotClosedOrEmpty) {
  // "*.txt;[]" shows that one bad mask spoils the list even when a good one stands before it.
  for (const char* masks : {"*.[ab", "*.txt;[]", "[!"}) {
    EXPECT_THROW(TMaskList{masks}, EMaskError) << masks;
  }
}

TEST(SplitTrimmedTest, TrimsPiecesAndDropsEmptyOnes) {
  // Tabs are trimmed like blanks, while the blank inside "c d" stays.
  EXPECT_EQ(SplitTrimmed(" a ; ;b;\t;  c d  ", ';'),
            (std::vector<std::string>{"a", "b", "c d"}));
  EXPECT_TRUE(SplitTrimmed("", ';').empty());
  EXPECT_TRUE(SplitTrimmed(";;", ';').empty());
}

}  // namespace
}  // namespace pakton
