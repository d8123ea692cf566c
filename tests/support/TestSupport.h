#pragma once
// What many test suites need: private folders that clean up, whole files, the built
// programs, and reproducible test data.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Files.h"
#include "platform/Process.h"

namespace pakton::test {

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

// Deterministic pseudo-random bytes for fixtures.
std::string PseudoRandomBytes(size_t count, uint64_t seed);

}  // namespace pakton::test
