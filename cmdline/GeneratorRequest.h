#pragma once
// The password generator specification of GEN and GENS, for example
// "n=5,c=12,P=Bbn,SA=4,APP=list.txt": count, length, character classes, grouping, own
// characters and a text file to which the passwords are appended.

#include <optional>
#include <string>
#include <string_view>

namespace pakton {

struct TGenerator {
  std::string genString;
  int Anzahl = 0;  // number of passwords
  int Laenge = 0;  // length of each password
  bool bNumbers = false;
  bool bBigLetters = false;
  bool bSmallLetters = false;
  bool bSpecialChars = false;
  bool bUserDefined = false;
  std::optional<char> seperator;  // "-" once SA is given
  int SepAfter = 0;
  std::string UseDefinedSigns;
  std::string TargetFile;
};

// Pieces separated by ",", each "name=value", names in any case; unknown names are ignored.
// A count or length that is no whole number ends the reading with Anzahl 0, so no password
// is made and nothing is reported.
TGenerator ParseGeneratorRequest(std::string_view request);

}  // namespace pakton
