#pragma once
// What many test suites need: private folders that clean up, whole files, the built
// programs, and reproducible test data.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Bytes.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/SecretBytes.h"

namespace pakton {

// Tests compare secrets with expected plain bytes; found by argument-dependent lookup
// through the wiping allocator, so EXPECT_EQ sees it.
inline bool operator==(const TSecretBytes& secret, const TBytes& plain) { return std::ranges::equal(secret, plain); }
inline bool operator==(const TSecretStrings& secrets, const std::vector<std::string>& plain) {
  return std::ranges::equal(secrets, plain, [](const TSecretString& s, const std::string& p) { return s == p; });
}

}  // namespace pakton

namespace pakton::test {

// Secret strings from plain test data.
inline TSecretStrings Secrets(const std::vector<std::string>& plain) {
  TSecretStrings secrets;
  for (const std::string& text : plain) secrets.emplace_back(text);
  return secrets;
}

// A fresh folder under the temporary folder, removed with everything in it.
class TTempDir {
public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return FPath / name; }
  // Writes a file below the folder, creating its parent folders.
  std::filesystem::path Write(const std::filesystem::path& name, std::string_view bytes) const;

private:
  std::filesystem::path FPath;
};

// The folder the build puts the programs in.
std::filesystem::path ProgramDir();
std::filesystem::path ProgramPath(const std::string& name);

// The repository's data folder (shipped themes, sample files).
std::filesystem::path SourceDataDir();

// Sets an environment variable for one scope (nullopt removes it) and puts the old value back.
class TScopedEnv {
public:
  TScopedEnv(const char* name, const std::optional<std::string>& value);
  ~TScopedEnv();
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
  const char* FName;
  std::optional<std::string> FOld;
};

// Variables for a program started by a test, so that none leads it to the real home,
// settings, menus, shared folders or display: each folder lies below `root` (the temporary
// and runtime folders are made). Suites add their own variables behind these.
std::vector<std::pair<std::string, std::string>> PrivateEnvironment(const std::filesystem::path& root);

// Deterministic pseudo-random bytes for fixtures.
std::string PseudoRandomBytes(size_t count, uint64_t seed);

}  // namespace pakton::test
