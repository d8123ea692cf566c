#pragma once
// What the wizard's arguments ask for: a restart with administrator rights ("-elev=adm"),
// a job ("/JOB<file>"), copying the shipped themes ("/CT"), a selection file from the file
// managers' menu entry, or plain paths. An argument that names an existing file or folder is
// always a path, so a folder called "/jobs" is never taken for the job switch.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pakton {

struct TStartupArguments {
  std::optional<std::string> ElevationCommand;  // "adm", "upd", "tls", "tlp"
  std::optional<std::filesystem::path> JobFile;
  bool CopyThemes = false;
  // Files and folders for the file list, as full paths (ExpandPaths makes them files).
  std::vector<std::string> Paths;
  // A selection file of ours that was read; it is removed once its files are taken.
  std::optional<std::filesystem::path> SelectionFileToRemove;
};

// Whether a path names something that exists; tests put in their own file system.
using TPathExists = std::function<bool(const std::filesystem::path&)>;
bool PathExists(const std::filesystem::path& path);

// Relative paths are taken from workingFolder (the folder the program was started in).
TStartupArguments ParseStartupArguments(const std::vector<std::string>& arguments,
                                        const std::filesystem::path& workingFolder,
                                        const TPathExists& exists = PathExists);

// Files and folders as the file list takes them: a file as it is, a folder with every
// regular file below it, anything else dropped; each file once, in the order found.
std::vector<std::string> ExpandPaths(const std::vector<std::string>& paths);

}  // namespace pakton
