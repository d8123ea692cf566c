/*
 * Turns a file manager's selection into a started wizard. InvokeCommand splits the items into
 * local paths and skipped ones; StartWizard looks up the program, writes the paths to a selection
 * file and launches the wizard on it. A failure handled here reaches the user through FNotices and
 * the caller as irFailed.
 */
#include "ContextM.h"

#include <unistd.h>

#include <system_error>

#include "ShellSelection.h"
#include "creation/SelectionFile.h"
#include "platform/Files.h"
#include "platform/SettingsStore.h"
#include "platform/Shell.h"

namespace pakton {

namespace {

constexpr std::string_view kProgramPathKey = "Software\\Ostrel\\VelmoraP4\\";
constexpr std::string_view kWizardName = "paktonpack";

// A relative path is refused, since its meaning would hang on the current folder. The regular-file
// test is needed beside X_OK, which folders can pass too.
bool IsProgramFile(const std::filesystem::path& file) {
  std::error_code error;
  return file.is_absolute() && std::filesystem::is_regular_file(file, error) &&
         ::access(file.c_str(), X_OK) == 0;
}

std::optional<std::filesystem::path> StoredWizard(TSettingsRoot root) {
  // A store that cannot be read names nothing.
  try {
    if (auto path = TSettingsStore(root).ReadString(kProgramPathKey, "Path"); path && IsProgramFile(*path))
      return std::filesystem::path(*path);
  } catch (const EPaktonError&) {
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> FindWizard(const std::filesystem::path& ownFolder) {
  for (const TSettingsRoot root : {TSettingsRoot::srLocalMachine, TSettingsRoot::srCurrentUser})
    if (auto wizard = StoredWizard(root)) return wizard;
  if (const auto beside = ownFolder / kWizardName; IsProgramFile(beside)) return beside;
  return std::nullopt;
}

TInvokeResult TContextMenu::InvokeCommand(const std::vector<std::string>& items,
                                          const std::filesystem::path& workingFolder) {
  const TShellSelection selection = ReadShellSelection(items, workingFolder);
  const TInvokeResult result =
      selection.Paths.empty() ? TInvokeResult::irNothingToStart : StartWizard(selection.Paths);
  // Told after the start, so that a notice which waits for the user, as a message box does, cannot
  // hold up the wizard. Skipped items do not change the result.
  if (!selection.Skipped.empty()) FNotices.ItemsSkipped(selection.Skipped);
  return result;
}

TInvokeResult TContextMenu::StartWizard(const std::vector<std::string>& paths) {
  const auto wizard = FindWizard(FOwnFolder);
  if (!wizard) {
    FNotices.StartFailed("paktonpack was not found");
    return TInvokeResult::irFailed;
  }
  std::filesystem::path file;
  try {
    file = WriteSelectionFile(paths);
  } catch (const EFileError& error) {
    FNotices.StartFailed(error.what());
    return TInvokeResult::irFailed;
  }
  if (LaunchDetached({wizard->string(), file.string()}, wizard->parent_path()))
    return TInvokeResult::irStarted;
  // Nobody will read it now.
  std::error_code ignored;
  // The error code keeps a failed removal from throwing, so the notice below still comes.
  std::filesystem::remove(file, ignored);
  FNotices.StartFailed(wizard->string() + " could not be started");
  return TInvokeResult::irFailed;
}

}  // namespace pakton
