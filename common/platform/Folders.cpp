/*
 * Finds the user, shared and program folders on Linux. Environment variables come first, then a
 * default under the home folder or a fixed system path; the documents and desktop folders ask
 * xdg-user-dir instead. SharedDataFolder also creates its folder, and the program folder depends
 * on what is on the disk.
 */
#include "platform/Folders.h"

#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/Process.h"

// Set by the build from the installation layout.
#ifndef PAKTON_PROGRAM_FOLDER_FROM_BIN
#define PAKTON_PROGRAM_FOLDER_FROM_BIN "../lib/velmora-pakton"
#endif

namespace pakton {

namespace {

std::filesystem::path FromEnvironment(const char* name, const std::filesystem::path& fallback) {
  const char* value = std::getenv(name);
  // XDG: a relative path in these variables is invalid and must be ignored.
  if (value && *value == '/') return value;
  return fallback;
}

std::filesystem::path UserDir(const char* kind, const char* fallbackName) {
  try {
    const auto result = RunProcess({"xdg-user-dir", kind}, {.Timeout = std::chrono::seconds(5)});
    std::string path = result.Out.substr(0, result.Out.find('\n'));
    // xdg-user-dir prints the home folder when the kind is not configured, so that answer counts
    // as none, like an empty one or a failed run.
    if (result.ExitCode == 0 && !path.empty() && path != HomeFolder().string()) return path;
  } catch (const EProcessError&) {
    // not installed: use the usual name
  }
  return HomeFolder() / fallbackName;
}

}  // namespace

std::filesystem::path HomeFolder() {
  // An empty HOME counts as unset; the password database is next, and the root folder is the last
  // resort.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

std::filesystem::path UserConfigFolder() {
  return FromEnvironment("XDG_CONFIG_HOME", HomeFolder() / ".config");
}

std::filesystem::path UserDataFolder() {
  return FromEnvironment("XDG_DATA_HOME", HomeFolder() / ".local/share");
}

std::filesystem::path UserCacheFolder() {
  return FromEnvironment("XDG_CACHE_HOME", HomeFolder() / ".cache");
}

std::filesystem::path RuntimeFolder() { return FromEnvironment("XDG_RUNTIME_DIR", {}); }

std::filesystem::path DocumentsFolder() { return UserDir("DOCUMENTS", "Documents"); }

std::filesystem::path DesktopFolder() { return UserDir("DESKTOP", "Desktop"); }

std::filesystem::path CommonAppDataFolder() {
  return FromEnvironment("PAKTON_COMMON_APPDATA", "/var/lib");
}

std::filesystem::path SharedDataFolder(const std::filesystem::path& relative) {
  const auto shared = CommonAppDataFolder() / relative;
  std::error_code error;
  std::filesystem::create_directories(shared, error);
  // A folder that already exists gives no error either. The test is on creation, not on whether
  // this user may write there.
  if (!error) return shared;
  return UserDataFolder() / relative;
}

std::filesystem::path ProgramFolder() {
  std::error_code error;
  return ProgramFolderOf(std::filesystem::read_symlink("/proc/self/exe", error));
}

std::filesystem::path ProgramFolderOf(const std::filesystem::path& programFile) {
  const std::filesystem::path own = programFile.parent_path();
  // With the default value /usr/bin/tool gives /usr/lib/velmora-pakton. The ".." is removed from
  // the text alone, without looking at links on the disk.
  const std::filesystem::path installed = (own / PAKTON_PROGRAM_FOLDER_FROM_BIN).lexically_normal();
  std::error_code error;
  return std::filesystem::is_directory(installed, error) ? installed : own;
}

std::filesystem::path MachineSettingsFolder() {
  return FromEnvironment("PAKTON_SYSCONF_DIR", "/etc/Ostrel/VelmoraP4");
}

bool IsNoExecMount(const std::filesystem::path& path) {
  struct statvfs info{};
  // A failed query counts as no, so a path that does not exist gives false.
  return ::statvfs(path.c_str(), &info) == 0 && (info.f_flag & ST_NOEXEC) != 0;
}

}  // namespace pakton
