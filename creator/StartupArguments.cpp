/*
 * Sorts the command line into exactly one kind of request and expands paths into files.
 * ParseStartupArguments tests the kinds in a fixed order, elevation, job, themes, selection file,
 * plain paths, and returns at the first that fits. It only fills the result and carries nothing
 * out; its Paths may still name folders or missing files, which ExpandPaths resolves or drops.
 */
#include "creator/StartupArguments.h"

#include <set>
#include <string_view>
#include <system_error>

#include "creation/SelectionFile.h"
#include "creation/SourceScan.h"
#include "platform/Text.h"

namespace pakton {

namespace {

constexpr std::string_view kElevationSwitch = "elev=";
constexpr std::string_view kJobSwitch = "/JOB";
constexpr std::string_view kCopyThemesSwitch = "/CT";

std::filesystem::path Absolute(const std::filesystem::path& path, const std::filesystem::path& workingFolder) {
  return path.is_absolute() ? path : workingFolder / path;
}

// "-elev=adm" or "/elev=adm": the command.
std::optional<std::string> ElevationCommandOf(std::string_view argument) {
  if (argument.empty() || (argument.front() != '-' && argument.front() != '/')) return std::nullopt;
  argument.remove_prefix(1);
  if (!StartsWithAscii(argument, kElevationSwitch)) return std::nullopt;
  return AsciiLower(Trim(argument.substr(kElevationSwitch.size())));
}

}  // namespace

bool PathExists(const std::filesystem::path& path) {
  // With an error code, a path that cannot be examined counts as missing instead of throwing.
  std::error_code error;
  return std::filesystem::exists(path, error);
}

std::vector<std::string> ExpandPaths(const std::vector<std::string>& paths) {
  std::vector<std::string> found;
  for (const std::string& path : paths) {
    // Normalizing makes "/a/./b.txt" and "/a/b.txt" the same string, which the duplicate check
    // below relies on. Links are not resolved.
    const std::filesystem::path piece = std::filesystem::path(path).lexically_normal();
    std::error_code error;
    if (std::filesystem::is_directory(piece, error)) ScanFolder(piece, true, found);
    else if (std::filesystem::is_regular_file(piece, error)) found.push_back(piece.string());
  }
  std::set<std::string> seen;
  std::vector<std::string> files;
  // The set takes a copy, so the string can be moved on afterwards.
  for (std::string& file : found)
    if (seen.insert(file).second) files.push_back(std::move(file));
  return files;
}

TStartupArguments ParseStartupArguments(const std::vector<std::string>& arguments,
                                        const std::filesystem::path& workingFolder,
                                        const TPathExists& exists) {
  TStartupArguments parsed;
  if (arguments.empty()) return parsed;
  const auto isPath = [&](const std::string& argument) {
    // An empty argument must be ruled out first: joined to the working folder it would name that
    // folder, which exists.
    return !argument.empty() && exists(Absolute(argument, workingFolder));
  };
  // The elevation switch counts at any position, while the job and theme switches are only looked
  // for in the first argument.
  for (const std::string& argument : arguments) {
    if (isPath(argument)) continue;
    if (auto command = ElevationCommandOf(argument)) {
      // A restart with administrator rights does nothing else.
      parsed.ElevationCommand = std::move(command);
      return parsed;
    }
  }

  const std::string& first = arguments.front();
  if (!isPath(first) && StartsWithAscii(first, kJobSwitch)) {
    // "/JOBa.job" started in "/home/x" gives "/home/x/a.job". A bare "/JOB" leaves JobFile unset,
    // and nothing else is read.
    const std::string_view job = Trim(std::string_view(first).substr(kJobSwitch.size()));
    if (!job.empty()) parsed.JobFile = Absolute(std::string(job), workingFolder);
    return parsed;
  }
  if (!isPath(first) && StartsWithAscii(first, kCopyThemesSwitch)) {
    parsed.CopyThemes = true;
    return parsed;
  }

  const std::filesystem::path firstPath = Absolute(first, workingFolder);
  if (const auto selection = ReadSelectionFile(firstPath)) {
    for (const std::string& path : *selection) parsed.Paths.push_back(Absolute(path, workingFolder).string());
    // Only a selection file recognized as our own is marked for removal; any other the user named
    // stays.
    if (IsOwnSelectionFile(firstPath)) parsed.SelectionFileToRemove = firstPath;
    return parsed;
  }
  // Existence is not checked here, so a mistyped path still reaches Paths.
  for (const std::string& argument : arguments)
    if (!argument.empty()) parsed.Paths.push_back(Absolute(argument, workingFolder).string());
  return parsed;
}

}  // namespace pakton
