#pragma once
// The well-known folders of a Linux desktop, standing in for the special folders the
// programs were designed around.

#include <filesystem>

namespace pakton {

std::filesystem::path HomeFolder();
std::filesystem::path UserConfigFolder();  // $XDG_CONFIG_HOME, default ~/.config
std::filesystem::path UserDataFolder();    // $XDG_DATA_HOME, default ~/.local/share
std::filesystem::path UserCacheFolder();   // $XDG_CACHE_HOME, default ~/.cache
std::filesystem::path RuntimeFolder();     // $XDG_RUNTIME_DIR, empty when unset
std::filesystem::path DocumentsFolder();   // xdg-user-dir DOCUMENTS, default ~/Documents
std::filesystem::path DesktopFolder();     // xdg-user-dir DESKTOP, default ~/Desktop

// Data shared by all users: $PAKTON_COMMON_APPDATA, default /var/lib.
std::filesystem::path CommonAppDataFolder();
// CommonAppDataFolder()/relative when it exists or can be created, otherwise
// UserDataFolder()/relative (an ordinary user running an uninstalled build).
std::filesystem::path SharedDataFolder(const std::filesystem::path& relative);

// The program folder: the stub template and the shipped themes. An installed program finds
// it at a fixed place relative to its own folder (so a moved prefix still works); in the
// build tree, where that place does not exist, it is the program's own folder.
std::filesystem::path ProgramFolder();
// The same for the program file programFile.
std::filesystem::path ProgramFolderOf(const std::filesystem::path& programFile);

// The machine-wide settings: $PAKTON_SYSCONF_DIR, default /etc/Ostrel/VelmoraP4.
std::filesystem::path MachineSettingsFolder();

// True when programs cannot be started from files on the file system holding path.
bool IsNoExecMount(const std::filesystem::path& path);

}  // namespace pakton
