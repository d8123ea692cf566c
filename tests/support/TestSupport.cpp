/*
 * Implements the helpers that keep tests apart from the user's files and settings. TTempDir owns a
 * folder for its lifetime, TScopedEnv changes this process's environment and restores it, and
 * PrivateEnvironment just returns variables for a child process.
 */
#include "TestSupport.h"

#include <cstdlib>
#include <random>
#include <system_error>

namespace pakton::test {

TTempDir::TTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/pakton-test-XXXXXX";
  // mkdtemp replaces the six X in place, so pattern then holds the real name.
  if (!::mkdtemp(pattern.data())) throw EFileError("Cannot create a temporary folder");
  FPath = pattern;
}

// Errors are ignored throughout, since a destructor must not throw.
TTempDir::~TTempDir() {
  std::error_code ignored;
  // Tests may leave read-only folders behind; open them up so removal succeeds.
  for (auto it = std::filesystem::recursive_directory_iterator(
           FPath, std::filesystem::directory_options::skip_permission_denied, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // A folder is opened up before the iterator moves on and tries to enter it. Links are skipped
    // because changing permissions would reach their targets, perhaps outside this folder.
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(FPath, ignored);
}

std::filesystem::path TTempDir::Write(const std::filesystem::path& name,
                                      std::string_view bytes) const {
  // The name must be relative, as an absolute one would replace FPath.
  const auto path = FPath / name;
  std::filesystem::create_directories(path.parent_path());
  WriteWholeFile(path, bytes);
  return path;
}

std::filesystem::path ProgramDir() { return PAKTON_PROGRAM_DIR; }

std::filesystem::path ProgramPath(const std::string& name) { return ProgramDir() / name; }

std::filesystem::path SourceDataDir() { return PAKTON_SOURCE_DATA_DIR; }

// Keeps the pointer to the name, which must outlive the object. An empty FOld means the variable
// was not set, unlike one set to an empty text.
TScopedEnv::TScopedEnv(const char* name, const std::optional<std::string>& value) : FName(name) {
  if (const char* old = std::getenv(name)) FOld = old;
  value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
}

TScopedEnv::~TScopedEnv() { FOld ? ::setenv(FName, FOld->c_str(), 1) : ::unsetenv(FName); }

std::vector<std::pair<std::string, std::string>> PrivateEnvironment(const std::filesystem::path& root) {
  std::filesystem::create_directories(root / "tmp");
  std::filesystem::create_directories(root / "runtime");
  // The XDG rules want the runtime folder open to its owner alone.
  std::filesystem::permissions(root / "runtime", std::filesystem::perms(0700));
  return {{"HOME", (root / "home").string()},
          {"XDG_CONFIG_HOME", (root / "config").string()},
          {"XDG_DATA_HOME", (root / "data").string()},
          {"XDG_CACHE_HOME", (root / "cache").string()},
          {"XDG_CONFIG_DIRS", (root / "config-dirs").string()},
          {"XDG_DATA_DIRS", (root / "data-dirs").string()},
          {"XDG_RUNTIME_DIR", (root / "runtime").string()},
          {"PAKTON_SYSCONF_DIR", (root / "etc").string()},
          {"PAKTON_COMMON_APPDATA", (root / "common").string()},
          {"PAKTON_SYSTEM_DATA_DIR", (root / "system-data").string()},
          {"PAKTON_SYSTEM_CONFIG_DIR", (root / "system-config").string()},
          {"TMPDIR", (root / "tmp").string()},
          {"DISPLAY", ""},
          {"WAYLAND_DISPLAY", ""},
          {"LC_ALL", "C.UTF-8"}};
}

std::string PseudoRandomBytes(size_t count, uint64_t seed) {
  std::mt19937_64 engine(seed);
  std::string bytes(count, '\0');
  // The standard fixes this engine's output, so a seed gives the same bytes everywhere; each byte
  // is the top eight bits of one 64-bit number.
  for (char& byte : bytes) byte = static_cast<char>(engine() >> 56);
  return bytes;
}

}  // namespace pakton::test
