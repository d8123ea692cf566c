/*
 * Runs generator requests through ParseGeneratorRequest and compares each field of the result. A
 * request is a list of key=value pieces separated by commas; keys and class letters count in
 * either case, blanks around them are dropped, and unknown or empty pieces are passed over.
 */
#include "GeneratorRequest.h"

#include <gtest/gtest.h>

namespace pakton {
namespace {

struct TRequestCase {
  const char* Request;
  int Anzahl;
  int Laenge;
  const char* Classes;  // B b n s u, in that order, for the classes chosen
  bool Separator;
  int SepAfter;
  const char* UserDefined;
  const char* TargetFile;
};

std::string Classes(const TGenerator& g) {
  std::string out;
  if (g.bBigLetters) out += 'B';
  if (g.bSmallLetters) out += 'b';
  if (g.bNumbers) out += 'n';
  if (g.bSpecialChars) out += 's';
  if (g.bUserDefined) out += 'u';
  return out;
}

TEST(GeneratorRequestTest, PiecesAndTheirQuirks) {
  // A bad number for n or c sets the count to 0 and ends the reading, but keeps what came before:
  // c=5,n=zehn,P=B leaves length 5 and no classes. SA is more lenient: 12 gives 1, its first
  // digit, and x or nothing gives 4.
  const std::vector<TRequestCase> cases = {
      {"n=5,c=12,P=Bbn,SA=4", 5, 12, "Bbn", true, 4, "", ""},
      {" N = 3 , C=8 , p=sU , ud=abc , app=out.txt", 3, 8, "su", false, 0, "abc", "out.txt"},
      {"P=bN", 0, 0, "bn", false, 0, "", ""},
      {"P=xyz", 0, 0, "", false, 0, "", ""},
      {"SA=12", 0, 0, "", true, 1, "", ""},
      {"SA=x", 0, 0, "", true, 4, "", ""},
      {"SA=", 0, 0, "", true, 4, "", ""},
      {"SA=0", 0, 0, "", true, 0, "", ""},
      {"n=x,c=5,P=B", 0, 0, "", false, 0, "", ""},
      {"c=5,n=zehn,P=B", 0, 5, "", false, 0, "", ""},
      {"n=5,c=", 0, 0, "", false, 0, "", ""},
      {"n=5x", 0, 0, "", false, 0, "", ""},
      {"n=+7,c=-1", 7, -1, "", false, 0, "", ""},
      {"n,c=4,unknown=1,,=3", 0, 4, "", false, 0, "", ""},
      {"", 0, 0, "", false, 0, "", ""},
  };
  for (const TRequestCase& c : cases) {
    const TGenerator g = ParseGeneratorRequest(c.Request);
    EXPECT_EQ(g.genString, c.Request);
    EXPECT_EQ(g.Anzahl, c.Anzahl) << c.Request;
    EXPECT_EQ(g.Laenge, c.Laenge) << c.Request;
    EXPECT_EQ(Classes(g), c.Classes) << c.Request;
    // value_or turns a missing separator into 0, so one comparison covers both cases.
    EXPECT_EQ(g.seperator.value_or(0), c.Separator ? '-' : 0) << c.Request;
    EXPECT_EQ(g.SepAfter, c.SepAfter) << c.Request;
    EXPECT_EQ(g.UseDefinedSigns, c.UserDefined) << c.Request;
    EXPECT_EQ(g.TargetFile, c.TargetFile) << c.Request;
  }
}

}  // namespace
}  // namespace pakton
