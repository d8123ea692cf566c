#pragma once
// Password objects: a value that can be stored under the system's data protection, and the
// generator of every password and random byte string the creators make.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "passwords/SUDataProtection.h"
#include "crypto/SUGeneral.h"
#include "crypto/SURandom.h"
#include "passwords/SURules.h"
#include "platform/Bytes.h"
#include "platform/SecretBytes.h"
#include "platform/Stream.h"

namespace pakton {

class ESUPasswordError : public ESUException {
public:
  using ESUException::ESUException;
};

class TSUPassword {
public:
  TSUPassword() = default;
  explicit TSUPassword(std::string_view password) : FValue(password) {}
  ~TSUPassword() { Clear(); }
  TSUPassword(const TSUPassword&) = default;
  TSUPassword(TSUPassword&&) noexcept = default;
  // Both clear the value they replace.
  TSUPassword& operator=(const TSUPassword& other);
  TSUPassword& operator=(TSUPassword&& other) noexcept;

  std::string_view Value() const { return FValue.View(); }
  void SetValue(std::string_view value);
  // When set, the stored form opens for every user of this machine, otherwise only for
  // the user who stored it.
  bool Shared() const { return FShared; }
  void SetShared(bool shared) { FShared = shared; }
  bool Empty() const { return FValue.empty(); }

  // Overwrites the characters before letting them go.
  void Clear();

  bool Validate(const TSUPasswordRule& rule) const { return rule.Validate(FValue); }
  bool Validate(const TSUPasswordRulesList& rules) const { return rules.Validate(FValue); }

  // Writes only the protected bytes of the UTF-8 value.
  void SaveToStream(TStream& stream, const TSUDataProtection& protection) const;
  // Reads the rest of the stream; on failure the value stays as it was.
  void LoadFromStream(TStream& stream, const TSUDataProtection& protection);
  // The file is created private to its owner.
  void SaveToFile(const std::filesystem::path& file, const TSUDataProtection& protection) const;
  void LoadFromFile(const std::filesystem::path& file, const TSUDataProtection& protection);

private:
  TBytes Protected(const TSUDataProtection& protection) const;

  TSecretString FValue;
  bool FShared = false;
};

// Characters are drawn with one random byte each from the alphabet: upper case, lower case,
// digits, the 32 symbols, blank and the custom characters, each when switched on.
class TSUPasswordGenerator : public TSURandomBasedComponent {
public:
  TSUPasswordGenerator();

  // A password of the default length from a generator with every default.
  static std::string GeneratePass();

  std::string Generate();
  std::string Generate(int len);
  // A length from lenFrom up to, but not including, lenTo.
  std::string Generate(int lenFrom, int lenTo);
  // Raw random bytes; the alphabet must still not be empty.
  TSecretBytes GenerateByteArray(int len);
  // Deterministic: the same master key, URI, length, iteration count and alphabet always
  // give the same password.
  std::string Generate(std::string_view masterKey, std::string_view uri);
  std::string Generate(std::string_view masterKey, std::string_view uri, int len);

  // The same, replacing password with a new object holding the result.
  void Generate(TSUPassword& password);
  void Generate(int len, TSUPassword& password);
  void Generate(int lenFrom, int lenTo, TSUPassword& password);
  void Generate(std::string_view masterKey, std::string_view uri, TSUPassword& password);
  void Generate(std::string_view masterKey, std::string_view uri, int len, TSUPassword& password);

  bool UseUpperCase() const { return FUseUpperCase; }
  void SetUseUpperCase(bool use) { FUseUpperCase = use; }
  bool UseLowerCase() const { return FUseLowerCase; }
  void SetUseLowerCase(bool use) { FUseLowerCase = use; }
  bool UseDigits() const { return FUseDigits; }
  void SetUseDigits(bool use) { FUseDigits = use; }
  bool UseSymbols() const { return FUseSymbols; }
  void SetUseSymbols(bool use) { FUseSymbols = use; }
  bool UseSpace() const { return FUseSpace; }
  void SetUseSpace(bool use) { FUseSpace = use; }
  bool UseCustomChars() const { return FUseCustomChars; }
  void SetUseCustomChars(bool use) { FUseCustomChars = use; }
  const std::string& CustomChars() const { return FCustomChars; }
  void SetCustomChars(std::string chars) { FCustomChars = std::move(chars); }
  int DefaultLength() const { return FDefaultLength; }
  void SetDefaultLength(int length) { FDefaultLength = length; }
  int DefaultIterationCount() const { return FDefaultIterationCount; }
  void SetDefaultIterationCount(int count) { FDefaultIterationCount = count; }

  // The characters a password is drawn from, in drawing order; throws "Empty alphabet".
  std::u32string Alphabet() const;

private:
  std::string FromBytes(const std::u32string& alphabet, const TBytes& bytes) const;

  bool FUseUpperCase = true;
  bool FUseLowerCase = true;
  bool FUseDigits = true;
  bool FUseSymbols = true;
  bool FUseSpace = false;
  bool FUseCustomChars = false;
  std::string FCustomChars;
  int FDefaultLength = 16;
  int FDefaultIterationCount = 500;
};

}  // namespace pakton
