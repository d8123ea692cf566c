/*
 * Runs an external signing program on a package and judges the outcome by its exit code and by
 * reading the package again. SignsInProcess tells whether such a program is needed at all. Each
 * way to fail ends in an ESignToolError.
 */
#include "creator/SignTool.h"

#include "creation/SignerSettings.h"
#include "package/PackageReader.h"
#include "platform/Process.h"
#include "platform/Stream.h"
#include "platform/Text.h"

namespace pakton {

namespace {

constexpr const char* kInProcessSigner = "paktonsign";

// Constructing the reader is the whole test: if it throws, the file no longer counts as a package.
bool StillAPackage(const std::filesystem::path& package) {
  try {
    TFileStream file(package, TFileMode::fmOpenRead);
    TPackageReader reader(file);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool SignsInProcess(const std::string& tool) {
  const std::string_view trimmed = Trim(tool);
  // Only the file name is compared, so "/usr/bin/paktonsign" also means the built-in signer.
  return trimmed.empty() || std::filesystem::path(trimmed).filename() == kInProcessSigner;
}

void RunSignTool(const std::filesystem::path& tool, const std::string& command, const std::filesystem::path& package) {
  std::vector<std::string> argv{tool.string()};
  for (std::string& word : SplitCommandWords(command)) argv.push_back(std::move(word));
  // The package is an element of its own and always last, so spaces in its path do not split it.
  argv.push_back(package.string());
  TProcessResult result;
  try {
    // Its output may echo a pass phrase given on its command line, so none of it is shown.
    result = RunProcess(argv, {.WorkingDir = tool.parent_path()});
  } catch (const EProcessError&) {
    throw ESignToolError("Das Signierprogramm kann nicht gestartet werden: " + tool.string());
  }
  // A negative exit code stands for an end by signal, and the message then gives the signal's
  // number instead.
  if (result.ExitCode != 0)
    throw ESignToolError("Das Signierprogramm ist mit Fehler " +
                         (result.ExitCode >= 0 ? std::to_string(result.ExitCode)
                                               : "(Signal " + std::to_string(result.Signal) + ")") +
                         " beendet worden");
  // Exit code 0 alone is not enough, since the tool may have rewritten the file.
  if (!StillAPackage(package)) throw ESignToolError("Das Paket ist nach dem Signieren nicht mehr lesbar");
}

}  // namespace pakton
