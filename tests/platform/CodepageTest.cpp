/*
 * Compares the code page conversions with iconv byte by byte, then checks whole texts and the
 * errors for input that cannot be converted. The parameterised test runs once per code page and
 * takes each byte through decoding, UTF-8 and back again. Errors must say where or what the
 * trouble is: the offset of an undefined byte, or the code point of a character the code page
 * lacks.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include "platform/Codepage.h"
#include "platform/Unicode.h"

namespace pakton {
namespace {

struct TCodepageCase {
  const char* Name;
  TCodepage Codepage;
  const char* IconvName;
  // 251 is 256 less the five bytes without a character in code page 1252, which a later test
  // lists; code page 850 defines all 256.
  int DefinedCount;
};

class CodepageTest : public testing::TestWithParam<TCodepageCase> {};

// glibc's converter did not make our tables, so it is the referee for every byte.
std::string IconvToUtf8(const char* from, unsigned char byte) {
  iconv_t cd = iconv_open("UTF-8", from);
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  char in[1] = {static_cast<char>(byte)};
  char out[8];
  char* inPtr = in;
  char* outPtr = out;
  size_t inLeft = 1, outLeft = sizeof out;
  const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  // A byte iconv cannot convert yields an empty string. That differs from the text of a defined
  // character, so a table entry iconv does not know fails the comparison.
  if (rc == static_cast<size_t>(-1)) return {};
  // iconv moves outPtr past what it wrote, so the result runs from the buffer's start to that
  // pointer.
  return std::string(out, outPtr);
}

TEST_P(CodepageTest, EveryDefinedByteMatchesIconvAndRoundTrips) {
  const auto& param = GetParam();
  int defined = 0;
  for (int byte = 0; byte < 256; ++byte) {
    const auto c = DecodeCodepageByte(param.Codepage, static_cast<unsigned char>(byte));
    if (!c) continue;
    ++defined;
    std::string utf8;
    AppendUtf8(utf8, *c);
    if (byte >= 0x80) {
      EXPECT_EQ(utf8, IconvToUtf8(param.IconvName, byte)) << "byte " << byte;
    }
    const std::string single(1, static_cast<char>(byte));
    EXPECT_EQ(CodepageToUtf8(param.Codepage, single), utf8);
    EXPECT_EQ(Utf8ToCodepage(param.Codepage, utf8), single);
  }
  // The loop skips undefined bytes, so an entry lost from a table would go unnoticed without this
  // count.
  EXPECT_EQ(defined, param.DefinedCount);
}

INSTANTIATE_TEST_SUITE_P(All, CodepageTest,
                         testing::Values(TCodepageCase{"Ansi1252", TCodepage::cpAnsi1252, "CP1252", 251},
                                         TCodepageCase{"Oem850", TCodepage::cpOem850, "CP850", 256}),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST(Codepage, KnownTexts) {
  // The literal is split after \xDF because a hex escape takes in all hex digits that follow, and
  // the "e" would become part of it.
  EXPECT_EQ(AnsiToUtf8("Gr\xF6\xDF" "e \x80"), "Größe €");
  EXPECT_EQ(Utf8ToAnsi("Größe €"), "Gr\xF6\xDF" "e \x80");
  EXPECT_EQ(OemToUtf8("\x84\x94\x81\xE1"), "äöüß");
  EXPECT_EQ(Utf8ToOem("äöüß"), "\x84\x94\x81\xE1");
  EXPECT_EQ(AnsiToUtf8(""), "");
}

TEST(Codepage, UndefinedByteIsReported) {
  for (unsigned char byte : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    // Two valid characters come first, so the bad byte sits at offset 2, counted from zero.
    const std::string text = std::string("ab") + static_cast<char>(byte);
    try {
      AnsiToUtf8(text);
      FAIL() << "no error for byte " << int(byte);
    } catch (const ECodepageError& e) {
      EXPECT_NE(std::string(e.what()).find("offset 2"), std::string::npos) << e.what();
    }
  }
}

TEST(Codepage, UnmappableCharacterIsReported) {
  struct TCase {
    TCodepage Codepage;
    const char* Text;
    const char* Named;
  };
  const TCase cases[] = {
      {TCodepage::cpAnsi1252, "Ωmega", "U+03A9"},
      {TCodepage::cpAnsi1252, "x😀", "U+1F600"},
      {TCodepage::cpOem850, "5 €", "U+20AC"},
  };
  // The emoji lies beyond U+FFFF and must be named as one code point, not as two surrogate halves.
  for (const auto& c : cases) {
    EXPECT_FALSE(CanEncode(c.Codepage, c.Text));
    try {
      Utf8ToCodepage(c.Codepage, c.Text);
      FAIL() << c.Text;
    } catch (const ECodepageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Named), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(CanEncode(TCodepage::cpAnsi1252, "Grüße, 5 €"));
  // Malformed UTF-8 gets the answer false here, not an exception.
  EXPECT_FALSE(CanEncode(TCodepage::cpAnsi1252, "\xFF broken"));
}

}  // namespace
}  // namespace pakton
