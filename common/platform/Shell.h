#pragma once
// The desktop's "open" verb and file manager, and starting programs that outlive us.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace pakton {

// Starts argv (PATH searched for argv[0]) in its own session, without waiting and without
// leaving a zombie. workingDir empty keeps ours. False when the program could not be started.
bool LaunchDetached(const std::vector<std::string>& argv,
                    const std::filesystem::path& workingDir = {});

// Starts argv like LaunchDetached, then waits up to patience for it to end. True when it
// ended with exit code 0 or still runs by then (it goes on by itself, as a mail composer
// that stays open does); false when it could not be started or ended with a failure.
bool LaunchAndWatch(const std::vector<std::string>& argv, std::chrono::milliseconds patience);

// Opens a file or an address with the user's preferred application (xdg-open).
bool ShellOpen(const std::string& target);

// Shows a folder, or selects a file inside its folder, in the file manager: the
// org.freedesktop.FileManager1 service when the session offers it, else xdg-open on the folder.
bool ShowFolder(const std::filesystem::path& folder);
bool ShowItem(const std::filesystem::path& file);

// Starts an extracted file as its maker intended: a program (ELF or "#!" script) is made
// executable for its owner and run in its own folder; anything else goes to ShellOpen.
bool StartFile(const std::filesystem::path& file);

// "file://" address with every byte outside the unreserved set and "/" percent-encoded.
std::string FileUri(const std::filesystem::path& path);

}  // namespace pakton
