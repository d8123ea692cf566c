/*
 * Exercises password generation, the password object with its rules, and encrypted storage.
 * Generation is tested along two paths: random bytes mapped onto an alphabet, where a scripted
 * byte source or statistics make the mapping checkable, and passwords derived from a key and a
 * URI, which must repeat exactly. The storage tests share a fixture with two users who have
 * separate user keys and one common machine key. They save through one protector, load through the
 * same or the other one, and check both the error text and that a failed load leaves the old value
 * in place.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <set>

#include "TestSupport.h"
#include "passwords/SUPasswords.h"
#include "passwords/DataProtection.h"
#include "platform/Unicode.h"

namespace pakton {
namespace {

// The order matters, because tests compute positions in it: 0 to 25 are capitals, 26 to 51 small
// letters, 52 to 61 digits and 62 to 93 symbols. Position 67 is therefore the sixth symbol, the
// dollar sign.
constexpr std::u32string_view kDefaultAlphabet =
    U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789~`!@#$%^&*()_-+={}[]:;\"'\\|,<.>/?";

// Hands out a fixed script of bytes, so the mapping from random bytes to output is visible.
class TScriptedRandom : public TSUBaseRandomGenerator {
public:
  explicit TScriptedRandom(std::string script) : FScript(std::move(script)) {}
  // Successive calls continue where the last one stopped. ASSERT_LE returns from the method when
  // it fails, so a request beyond the script fails the test without reading past the string.
  void Generate(void* p, size_t size) override {
    ASSERT_LE(FPosition + size, FScript.size());
    if (size > 0) std::memcpy(p, FScript.data() + FPosition, size);
    FPosition += size;
  }

private:
  std::string FScript;
  size_t FPosition = 0;
};

// The generator holds its source weakly, so callers must keep the returned pointer in a variable
// for as long as they generate. A temporary passed straight to SetRandomGenerator would be gone at
// once.
std::shared_ptr<TScriptedRandom> Scripted(std::string script) {
  return std::make_shared<TScriptedRandom>(std::move(script));
}

// Leaves the space and custom character switches alone. Both are off in a new generator, so
// calling this on one empties the alphabet.
void SwitchAllOff(TSUPasswordGenerator& generator) {
  generator.SetUseUpperCase(false);
  generator.SetUseLowerCase(false);
  generator.SetUseDigits(false);
  generator.SetUseSymbols(false);
}

TEST(SUPasswordGenerator, DefaultsAndAlphabetOrder) {
  TSUPasswordGenerator generator;
  EXPECT_EQ(generator.DefaultLength(), 16);
  EXPECT_EQ(generator.DefaultIterationCount(), 500);
  EXPECT_FALSE(generator.UseSpace());
  EXPECT_FALSE(generator.UseCustomChars());
  EXPECT_FALSE(generator.OwnRandomGenerator());
  EXPECT_EQ(generator.Alphabet(), kDefaultAlphabet);

  // What remains is joined in a fixed order: small letters, digits, space, custom characters. The
  // custom "a" is not merged with the one already there, so it is twice as likely to be picked.
  generator.SetUseUpperCase(false);
  generator.SetUseSymbols(false);
  generator.SetUseSpace(true);
  generator.SetUseCustomChars(true);
  generator.SetCustomChars("äa");
  EXPECT_EQ(generator.Alphabet(), U"abcdefghijklmnopqrstuvwxyz0123456789 äa");  // "a" twice
}

TEST(SUPasswordGenerator, EveryGeneratingOperationNeedsAnAlphabet) {
  TSUPasswordGenerator generator;
  SwitchAllOff(generator);
  generator.SetCustomChars("abc");  // ignored while UseCustomChars is off
  TSUPassword password;
  // Lists the overloads with and without length, range, key and password object. Generate(0) is
  // among them because the alphabet is checked even when no character is needed.
  const std::function<void()> operations[] = {
      [&] { generator.Generate(); },
      [&] { generator.Generate(8); },
      [&] { generator.Generate(0); },
      [&] { generator.Generate(4, 9); },
      [&] { generator.GenerateByteArray(20); },
      [&] { generator.Generate("key", "uri"); },
      [&] { generator.Generate("key", "uri", 8); },
      [&] { generator.Generate(password); },
      [&] { generator.Generate(8, password); },
      [&] { generator.Generate(4, 9, password); },
      [&] { generator.Generate("key", "uri", password); },
      [&] { generator.Generate("key", "uri", 8, password); },
  };
  // Each operation has its own try block, and ADD_FAILURE does not leave the function, so one
  // operation that fails to throw does not hide the result of those after it.
  for (size_t i = 0; i < std::size(operations); ++i) {
    try {
      operations[i]();
      ADD_FAILURE() << "operation " << i << " did not fail";
    } catch (const ESUPasswordError& error) {
      EXPECT_STREQ(error.what(), "Empty alphabet") << "operation " << i;
    }
  }
}

TEST(SUPasswordGenerator, EachRandomByteChoosesOneCharacter) {
  TSUPasswordGenerator generator;
  // The explicit length 8 is needed because the first byte is zero; without it the string would
  // end there and be empty. The first four bytes feed the password, the last four the byte array.
  const auto script = Scripted(std::string("\x00\x5D\x5E\xFF\x01\x02\x03\xFF", 8));
  generator.SetRandomGenerator(script);  // held weakly: script keeps it alive
  EXPECT_EQ(generator.Generate(4), "A?A$");  // 0, 93, 94 mod 94, 255 mod 94 = 67
  EXPECT_EQ(generator.GenerateByteArray(4), (TBytes{1, 2, 3, 255}));  // unchanged

  // The script is used up by now, so a length of 0 must succeed without asking for a single byte.
  EXPECT_EQ(generator.Generate(0), "");
  EXPECT_THROW(generator.Generate(-1), ESUPasswordError);
}

TEST(SUPasswordGenerator, LengthRangeNeverReachesItsUpperEnd) {
  struct TCase {
    int32_t Random;
    int Length;
  };
  // lengths 10..12 from the random value's magnitude mod 3
  const TCase cases[] = {{0, 10}, {7, 11}, {-7, 11}, {5, 12}, {INT32_MIN, 12}, {INT32_MAX, 11}};
  // The magnitude has to be taken with care at the edge: that of INT32_MIN is 2147483648, which
  // does not fit an int32_t. Modulo 3 it is 2, so the length is 10 + 2 = 12.
  for (const auto& c : cases) {
    TSUPasswordGenerator generator;
    // Four bytes choose the length and up to 12 more choose the characters, one each. A generator
    // that drew more than this would run off the script and fail.
    std::string script(4 + 12, 'x');
    std::memcpy(script.data(), &c.Random, 4);
    const auto scripted = Scripted(script);
    generator.SetRandomGenerator(scripted);
    EXPECT_EQ(generator.Generate(10, 13).size(), static_cast<size_t>(c.Length)) << c.Random;
  }

  TSUPasswordGenerator generator;
  std::set<size_t> lengths;
  // With four possible lengths, the chance that 300 draws miss one of them is about 1 in 10 to the
  // 37th, so the exact comparison does not make the test flaky.
  for (int i = 0; i < 300; ++i) lengths.insert(generator.Generate(8, 12).size());
  EXPECT_EQ(lengths, (std::set<size_t>{8, 9, 10, 11}));
  // As the upper end is excluded, 5 to 5 contains no length at all and is refused just like a
  // reversed range.
  EXPECT_THROW(generator.Generate(5, 5), ESUPasswordError);
  EXPECT_THROW(generator.Generate(6, 5), ESUPasswordError);
}

// The default 94-character alphabet under one byte per character: the first 68 characters
// come up 3 times in 256, the other 26 twice.
TEST(SUPasswordGenerator, DistributionFollowsTheByteMapping) {
  TSUPasswordGenerator generator;
  std::map<char, int> counts;
  constexpr int kTotal = 200000;
  for (int drawn = 0; drawn < kTotal; drawn += 1000)
    for (const char c : generator.Generate(1000)) ++counts[c];
  // Stops here if a character is missing or a foreign one turns up, since the sum below only walks
  // the 94 expected characters.
  ASSERT_EQ(counts.size(), 94u);
  double chiSquare = 0;
  for (size_t i = 0; i < kDefaultAlphabet.size(); ++i) {
    // 256 = 2 * 94 + 68, so the positions 0 to 67 are each hit by a third byte value. The expected
    // counts are 200000 * 3 / 256 = 2343.75 for those and 1562.5 for the rest.
    const double expected = kTotal * (i < 68 ? 3.0 : 2.0) / 256.0;
    const double observed = counts[static_cast<char>(kDefaultAlphabet[i])];
    chiSquare += (observed - expected) * (observed - expected) / expected;
  }
  // 93 degrees of freedom: mean 93, standard deviation about 14; 200 is far out of reach by
  // chance, while a uniform mapping would score in the thousands.
  EXPECT_LT(chiSquare, 200.0);
}

TEST(SUPasswordGenerator, CustomSetAlone) {
  TSUPasswordGenerator generator;
  SwitchAllOff(generator);
  generator.SetUseCustomChars(true);
  generator.SetCustomChars("ab");
  const std::string password = generator.Generate(20000);
  const auto a = std::count(password.begin(), password.end(), 'a');
  // The two counts must add up to the whole length, which shows that no character outside the
  // custom set was drawn.
  EXPECT_EQ(a + std::count(password.begin(), password.end(), 'b'), 20000);
  EXPECT_NEAR(static_cast<double>(a), 10000.0, 700.0);  // 10 standard deviations

  generator.SetCustomChars("äöü");
  // Length is counted in characters: five umlauts of two UTF-8 bytes each make a string of 10
  // bytes.
  const std::string umlauts = generator.Generate(5);
  EXPECT_EQ(CodePointCount(umlauts), 5u);
  EXPECT_EQ(umlauts.size(), 10u);
}

TEST(SUPasswordGenerator, DeterministicPasswords) {
  TSUPasswordGenerator generator;
  // PBKDF2-HMAC-SHA-256 output mod 94, computed independently.
  EXPECT_EQ(generator.Generate("master key", "https://example.org/ä"), "aI.\\;B':\"uV@\\un#");
  const std::string reference = generator.Generate("master key", "https://example.org", 20);
  EXPECT_EQ(generator.Generate("master key", "https://example.org", 20), reference);

  // Each of these changes a single input against the reference: one letter of the key, a trailing
  // slash in the URI, the length, and finally the iteration count.
  EXPECT_NE(generator.Generate("master kez", "https://example.org", 20), reference);
  EXPECT_NE(generator.Generate("master key", "https://example.org/", 20), reference);
  EXPECT_NE(generator.Generate("master key", "https://example.org", 21), reference);
  generator.SetDefaultIterationCount(501);
  EXPECT_NE(generator.Generate("master key", "https://example.org", 20), reference);

  // A single iteration and a custom alphabet of 32 characters show that both settings reach the
  // derivation and the mapping. The expected text depends on the order of the custom characters.
  generator.SetDefaultIterationCount(1);
  SwitchAllOff(generator);
  generator.SetUseCustomChars(true);
  generator.SetCustomChars("0123456789QAYWSXEDCRFVTGBZHNMKUP");
  EXPECT_EQ(generator.Generate("master key", "https://example.org", 20), "ND8WCBH0Q80QQTN5YR55");
  EXPECT_EQ(generator.Generate("master key", "https://example.org", 0), "");
}

TEST(SUPasswordGenerator, PasswordObjects) {
  const std::string pass = TSUPasswordGenerator::GeneratePass();
  EXPECT_EQ(pass.size(), 16u);
  // Comparing bytes one by one is enough because the default alphabet is pure ASCII, where each
  // character is one byte.
  EXPECT_TRUE(std::all_of(pass.begin(), pass.end(), [](char c) {
    return kDefaultAlphabet.find(static_cast<char32_t>(c)) != std::u32string_view::npos;
  }));

  TSUPasswordGenerator generator;
  TSUPassword password("old");
  // Sets a flag that a new password does not have, so the check below can tell a replaced object
  // from one whose value was merely overwritten.
  password.SetShared(true);
  generator.Generate(12, password);
  EXPECT_EQ(password.Value().size(), 12u);
  EXPECT_FALSE(password.Shared());  // a new object
  generator.Generate("key", "uri", 5, password);
  // The derived password is repeatable, so the overload that fills an object can be compared
  // directly with the one that returns a string.
  EXPECT_EQ(password.Value(), generator.Generate("key", "uri", 5));
}

// Compares the length in bytes, not characters; the tests use it with ASCII text only, where the
// two agree.
class TAtLeast : public TSUPasswordRule {
public:
  explicit TAtLeast(size_t length) : FLength(length) {}
  bool Validate(std::string_view password) const override { return password.size() >= FLength; }

private:
  size_t FLength;
};

TEST(SUPassword, ValueRulesAndClear) {
  TSUPassword password("secret");
  EXPECT_FALSE(password.Empty());
  EXPECT_TRUE(password.Validate(TAtLeast(6)));
  EXPECT_FALSE(password.Validate(TAtLeast(7)));
  TSUPasswordRulesList rules;
  // A list without rules accepts the password. After the two additions, the six bytes of "secret"
  // satisfy the minimum of 3 but not that of 8, and one refusal is enough.
  EXPECT_TRUE(password.Validate(rules));
  rules.Add(std::make_unique<TAtLeast>(3));
  rules.Add(std::make_unique<TAtLeast>(8));
  EXPECT_FALSE(password.Validate(rules));

  password.Clear();
  EXPECT_TRUE(password.Empty());
  EXPECT_EQ(password.Value(), "");
}

// Two users of one machine: own key folders, one machine key.
class SUPasswordStorage : public testing::Test {
protected:
  // Must stay ahead of the protectors: members are initialised in declaration order and both take
  // their key paths from this folder.
  test::TTempDir FDir;
  TDataProtector FAnn{{FDir / "ann/protect.key", FDir / "machine/machine.key"}};
  TDataProtector FBob{{FDir / "bob/protect.key", FDir / "machine/machine.key"}};
};

TEST_F(SUPasswordStorage, SavedValuesLoadBackForTheRightUsers) {
  TSUPassword saved("Käse-123 €");
  saved.SaveToFile(FDir / "own.pwd", FAnn);
  // Sharing is what lets the other user read the second file: it is saved by Ann's protector and
  // loaded by Bob's, which have only the machine key in common.
  saved.SetShared(true);
  saved.SaveToFile(FDir / "shared.pwd", FAnn);

  TSUPassword loaded;
  loaded.LoadFromFile(FDir / "own.pwd", FAnn);
  EXPECT_EQ(loaded.Value(), "Käse-123 €");
  // Empties the object first, so that the next comparison cannot pass on the value left by the
  // previous load.
  loaded.Clear();
  loaded.LoadFromFile(FDir / "shared.pwd", FBob);
  EXPECT_EQ(loaded.Value(), "Käse-123 €");

  TMemoryStream stream;
  TSUPassword("").SaveToStream(stream, FBob);
  // Writing leaves the position at the end of the data; without going back, the load would find
  // nothing to read.
  stream.SetPosition(0);
  loaded.LoadFromStream(stream, FBob);
  // The object still held the earlier password, so being empty proves that the load stored an
  // empty value rather than doing nothing.
  EXPECT_TRUE(loaded.Empty());

  EXPECT_EQ(ReadWholeFile(FDir / "own.pwd").find("Käse"), std::string::npos);
}

TEST_F(SUPasswordStorage, FailedLoadsKeepTheValue) {
  TSUPassword("ann's secret").SaveToFile(FDir / "ann.pwd", FAnn);
  const std::string stored = ReadWholeFile(FDir / "ann.pwd");
  std::string flipped = stored;
  // Changes one bit in the middle and keeps the length, so the damage can only be noticed by
  // checking the content.
  flipped[flipped.size() / 2] ^= 0x01;

  struct TCase {
    std::string Bytes;
    const TDataProtector* Protector;
    const char* Message;
  };
  // The code tells the causes apart: 126 when the user has no key, 74 when the data is altered,
  // cut short or empty. A key that exists but is the wrong one gives 129, tested further down.
  const TCase cases[] = {
      {stored, &FBob, "Failed to load data using DPAPI (Windows error: 126)"},  // Bob has no key yet
      {flipped, &FAnn, "Failed to load data using DPAPI (Windows error: 74)"},
      {stored.substr(0, 40), &FAnn, "Failed to load data using DPAPI (Windows error: 74)"},
      {"", &FAnn, "Failed to load data using DPAPI (Windows error: 74)"},
  };
  for (const auto& c : cases) {
    TSUPassword password("unchanged");
    TMemoryStream stream(c.Bytes);
    try {
      password.LoadFromStream(stream, *c.Protector);
      ADD_FAILURE() << c.Message;
    } catch (const ESUPasswordError& error) {
      EXPECT_STREQ(error.what(), c.Message);
    }
    // Runs after the exception is caught: a load must replace the value only once it has fully
    // succeeded.
    EXPECT_EQ(password.Value(), "unchanged");
  }

  // Saving creates the user's key when there is none. The same file that failed with 126 above now
  // fails with a different code, because a key is found but does not fit.
  TSUPassword("bob's").SaveToFile(FDir / "bob.pwd", FBob);  // now Bob has a key of his own
  TSUPassword password;
  try {
    password.LoadFromFile(FDir / "ann.pwd", FBob);
    ADD_FAILURE();
  } catch (const ESUPasswordError& error) {
    EXPECT_STREQ(error.what(), "Failed to load data using DPAPI (Windows error: 129)");
  }
}

TEST_F(SUPasswordStorage, SaveFailureIsReportedWithItsCode) {
  test::TTempDir other;
  // Write creates a plain file, and the key path leads below it, so the key's folder cannot be
  // created. Both key paths are blocked, leaving no key to fall back on.
  const auto blocked = other.Write("file", "x") / "sub/protect.key";  // parent is a file
  const TDataProtector protector({blocked, blocked});
  try {
    TSUPassword("x").SaveToFile(other / "out.pwd", protector);
    ADD_FAILURE();
  } catch (const ESUPasswordError& error) {
    EXPECT_STREQ(error.what(), "Failed to save data using DPAPI (Windows error: 20)");  // ENOTDIR
  }
  EXPECT_FALSE(std::filesystem::exists(other / "out.pwd"));  // nothing half-written
}

}  // namespace
}  // namespace pakton
