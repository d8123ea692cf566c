/*
 * Answers the same folder questions from the Windows known folders, with two environment variables
 * that can override the shared and the machine-wide place. A known folder that cannot be found
 * comes back as an empty path, not as an exception.
 */
#include "platform/Folders.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace pakton {

namespace {

std::filesystem::path KnownFolder(const KNOWNFOLDERID& id) {
  PWSTR path = nullptr;
  std::filesystem::path folder;
  // The buffer belongs to the caller and must be freed whether or not the call succeeds;
  // CoTaskMemFree accepts null.
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path))) folder = path;
  ::CoTaskMemFree(path);
  return folder;
}

// A variable that tests and administrators may set, else the known folder.
std::filesystem::path FromEnvironment(const wchar_t* name, const KNOWNFOLDERID& id) {
  const wchar_t* value = ::_wgetenv(name);
  // Unlike on Linux, a relative value is taken as it stands.
  if (value && *value) return value;
  return KnownFolder(id);
}

}  // namespace

std::filesystem::path HomeFolder() { return KnownFolder(FOLDERID_Profile); }
std::filesystem::path UserConfigFolder() { return KnownFolder(FOLDERID_RoamingAppData); }
std::filesystem::path UserDataFolder() { return KnownFolder(FOLDERID_RoamingAppData); }
std::filesystem::path UserCacheFolder() { return KnownFolder(FOLDERID_LocalAppData); }
// Windows has no per-session folder of its own.
std::filesystem::path RuntimeFolder() { return {}; }
std::filesystem::path DocumentsFolder() { return KnownFolder(FOLDERID_Documents); }
std::filesystem::path DesktopFolder() { return KnownFolder(FOLDERID_Desktop); }

std::filesystem::path CommonAppDataFolder() { return FromEnvironment(L"PAKTON_COMMON_APPDATA", FOLDERID_ProgramData); }

std::filesystem::path SharedDataFolder(const std::filesystem::path& relative) {
  const auto shared = CommonAppDataFolder() / relative;
  std::error_code error;
  std::filesystem::create_directories(shared, error);
  if (!error) return shared;
  return UserDataFolder() / relative;
}

std::filesystem::path ProgramFolder() {
  std::wstring file(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, file.data(), static_cast<DWORD>(file.size()));
    if (length == 0) return {};
    // A buffer that is too small gets a cut-off path and a length equal to its size, so only a
    // smaller length proves the path whole. Otherwise the buffer doubles, 260 to 520 to 1040, and
    // the call is repeated.
    if (length < file.size()) {
      file.resize(length);
      return ProgramFolderOf(file);
    }
    file.resize(file.size() * 2);
  }
}

// A Windows program keeps its files beside it.
std::filesystem::path ProgramFolderOf(const std::filesystem::path& programFile) { return programFile.parent_path(); }

std::filesystem::path MachineSettingsFolder() {
  const wchar_t* value = ::_wgetenv(L"PAKTON_SYSCONF_DIR");
  if (value && *value) return value;
  // Asks for ProgramData directly, so PAKTON_COMMON_APPDATA does not move the settings.
  return KnownFolder(FOLDERID_ProgramData) / L"Ostrel" / L"VelmoraP4";
}

bool IsNoExecMount(const std::filesystem::path&) { return false; }

}  // namespace pakton
