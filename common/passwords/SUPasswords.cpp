/*
 * Keeps a password in memory that is cleared when replaced, moves it to and from protected
 * storage, and generates new ones. Storing passes the value through the given data protection
 * before anything is written, and loading sets the value only after the blob has been opened.
 * Every generated password is made the same way: Alphabet collects the permitted characters, a
 * byte string of the wanted length is obtained, and FromBytes maps each byte to one character. The
 * bytes come from the random generator or, for a master key and URI, from PBKDF2, which makes the
 * result repeatable.
 */
#include "passwords/SUPasswords.h"

#include <algorithm>

#include "crypto/SUPKCS5.h"
#include "platform/Unicode.h"

namespace pakton {

namespace {

constexpr std::u32string_view kUpperCase = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::u32string_view kLowerCase = U"abcdefghijklmnopqrstuvwxyz";
constexpr std::u32string_view kDigits = U"0123456789";
constexpr std::u32string_view kSymbolChars = U"~`!@#$%^&*()_-+={}[]:;\"'\\|,<.>/?";

// The code goes into the text because ESUPasswordError adds no field to carry it.
std::string DataProtectionMessage(const char* action, const ESUDataProtectionError& error) {
  return std::string("Failed to ") + action + " data using DPAPI (Windows error: " +
         std::to_string(error.Code()) + ")";
}

void CheckLength(int len) {
  if (len < 0) throw ESUPasswordError("Invalid password length " + std::to_string(len));
}

}  // namespace

// --- TSUPassword -------------------------------------------------------------

TSUPassword& TSUPassword::operator=(const TSUPassword& other) {
  // Without this test, assigning an object to itself would clear the value before copying it.
  if (this != &other) {
    Clear();
    FValue = other.FValue;
    FShared = other.FShared;
  }
  return *this;
}

TSUPassword& TSUPassword::operator=(TSUPassword&& other) noexcept {
  if (this != &other) {
    Clear();
    FValue = std::move(other.FValue);
    FShared = other.FShared;
  }
  return *this;
}

// The old characters are cleared before value is read, so value must not be a view of this
// object's own Value(). The shared flag is kept.
void TSUPassword::SetValue(std::string_view value) {
  Clear();
  FValue = TSecretString(value);
}

void TSUPassword::Clear() { FValue.clear(); }

// Translates only data protection failures into ESUPasswordError; other exceptions pass through
// unchanged.
TBytes TSUPassword::Protected(const TSUDataProtection& protection) const {
  try {
    return protection.Protect(FValue.Bytes(), FShared);
  } catch (const ESUDataProtectionError& error) {
    throw ESUPasswordError(DataProtectionMessage("save", error));
  }
}

// No length is written with the blob. LoadFromStream takes everything up to the end of the stream,
// so the blob must be the last thing in it.
void TSUPassword::SaveToStream(TStream& stream, const TSUDataProtection& protection) const {
  const TBytes blob = Protected(protection);
  stream.WriteBuffer(blob.data(), blob.size());
}

void TSUPassword::LoadFromStream(TStream& stream, const TSUDataProtection& protection) {
  TBytes blob(static_cast<size_t>(stream.Size() - stream.Position()));
  stream.ReadBuffer(blob.data(), blob.size());
  TSecretBytes plain;
  try {
    plain = protection.Unprotect(blob);
  } catch (const ESUDataProtectionError& error) {
    throw ESUPasswordError(DataProtectionMessage("load", error));
  }
  // Reached only when Unprotect succeeded. FShared is not part of what is read and keeps its
  // setting.
  SetValue(std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()));
}

void TSUPassword::SaveToFile(const std::filesystem::path& file, const TSUDataProtection& protection) const {
  // Protected first, so a failure leaves an existing file as it was.
  const TBytes blob = Protected(protection);
  TFileStream stream(file, TFileMode::fmCreatePrivate);
  stream.WriteBuffer(blob.data(), blob.size());
  stream.Close();
}

void TSUPassword::LoadFromFile(const std::filesystem::path& file, const TSUDataProtection& protection) {
  TFileStream stream(file, TFileMode::fmOpenRead);
  LoadFromStream(stream, protection);
}

// --- TSUPasswordGenerator ----------------------------------------------------

TSUPasswordGenerator::TSUPasswordGenerator() { SetOwnRandomGenerator(false); }

// The defaults give 16 characters from the 94 of upper case, lower case, digits and symbols.
std::string TSUPasswordGenerator::GeneratePass() { return TSUPasswordGenerator().Generate(); }

// The order of the groups is part of the result: bytes are mapped by position, so reordering them
// would change every password derived from a master key. Custom characters are appended as given,
// without removing duplicates.
std::u32string TSUPasswordGenerator::Alphabet() const {
  std::u32string alphabet;
  if (FUseUpperCase) alphabet += kUpperCase;
  if (FUseLowerCase) alphabet += kLowerCase;
  if (FUseDigits) alphabet += kDigits;
  if (FUseSymbols) alphabet += kSymbolChars;
  if (FUseSpace) alphabet += U' ';
  if (FUseCustomChars) alphabet += Utf8ToCodePoints(FCustomChars, TInvalidText::itReplace);
  if (alphabet.empty()) throw ESUPasswordError("Empty alphabet");
  return alphabet;
}

std::string TSUPasswordGenerator::FromBytes(const std::u32string& alphabet, const TBytes& bytes) const {
  std::string password;
  // With the default alphabet of 94, byte 100 gives position 6, "G", and byte 26 gives "a". The
  // alphabet must not be empty, which Alphabet() ensures by throwing.
  for (const uint8_t byte : bytes) AppendUtf8(password, alphabet[byte % alphabet.size()]);
  return password;
}

std::string TSUPasswordGenerator::Generate() { return Generate(FDefaultLength); }

std::string TSUPasswordGenerator::Generate(int len) {
  const std::u32string alphabet = Alphabet();
  CheckLength(len);
  TBytes bytes(static_cast<size_t>(len));
  TWipeOnExit wipe(bytes);
  RandomGenerator()->Generate(bytes.data(), bytes.size());
  return FromBytes(alphabet, bytes);
}

std::string TSUPasswordGenerator::Generate(int lenFrom, int lenTo) {
  // Called only for its exception, so an empty alphabet is reported before the range is checked or
  // a random number is drawn.
  Alphabet();
  if (lenFrom < 0 || lenTo <= lenFrom)
    throw ESUPasswordError("Invalid password length range " + std::to_string(lenFrom) + ".." +
                           std::to_string(lenTo));
  int32_t random = 0;
  RandomGenerator()->Generate(&random, sizeof random);
  // The magnitude taken as unsigned, so the most negative value stays positive.
  const uint32_t magnitude = random < 0 ? 0u - static_cast<uint32_t>(random) : static_cast<uint32_t>(random);
  const auto span = static_cast<uint32_t>(lenTo - lenFrom);
  // The check above makes span at least 1. For 8 and 12 the span is 4; a random value of -7 has
  // magnitude 7, 7 % 4 is 3, and the length becomes 11.
  return Generate(lenFrom + static_cast<int>(magnitude % span));
}

TSecretBytes TSUPasswordGenerator::GenerateByteArray(int len) {
  Alphabet();
  CheckLength(len);
  TSecretBytes bytes(static_cast<size_t>(len));
  RandomGenerator()->Generate(bytes.data(), bytes.size());
  return bytes;
}

std::string TSUPasswordGenerator::Generate(std::string_view masterKey, std::string_view uri) {
  return Generate(masterKey, uri, FDefaultLength);
}

// The URI's bytes serve as the salt exactly as given, so a different spelling of the same address
// gives a different password. One key byte is derived per character, and since PBKDF2 output of a
// greater length begins with the shorter one, a longer password starts with the shorter one made
// from the same settings.
std::string TSUPasswordGenerator::Generate(std::string_view masterKey, std::string_view uri, int len) {
  const std::u32string alphabet = Alphabet();
  CheckLength(len);
  if (len == 0) return {};
  TBytes salt = ToBytes(uri);
  TWipeOnExit wipeSalt(salt);
  // A count of zero or less is raised to one iteration.
  const auto iterations = static_cast<uint32_t>(std::max(FDefaultIterationCount, 1));
  TBytes key = Pbkdf2Sha256(masterKey, salt, iterations, static_cast<size_t>(len));
  TWipeOnExit wipeKey(key);
  return FromBytes(alphabet, key);
}

// The password is generated before the assignment, so an exception leaves the old object as it
// was. On success the whole object is replaced and its shared flag returns to false; this holds
// for the other overloads that fill a TSUPassword too.
void TSUPasswordGenerator::Generate(TSUPassword& password) { password = TSUPassword(Generate()); }

void TSUPasswordGenerator::Generate(int len, TSUPassword& password) { password = TSUPassword(Generate(len)); }

void TSUPasswordGenerator::Generate(int lenFrom, int lenTo, TSUPassword& password) {
  password = TSUPassword(Generate(lenFrom, lenTo));
}

void TSUPasswordGenerator::Generate(std::string_view masterKey, std::string_view uri, TSUPassword& password) {
  password = TSUPassword(Generate(masterKey, uri));
}

void TSUPasswordGenerator::Generate(std::string_view masterKey, std::string_view uri, int len,
                                    TSUPassword& password) {
  password = TSUPassword(Generate(masterKey, uri, len));
}

}  // namespace pakton
