#pragma once
// What choosing the menu entry does: the selected items go into a selection file, and the
// wizard starts with that file, detached; it reads the file and removes it. Nothing comes back.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pakton {

// What the user is told; the desktop shows it, or standard error where there is no display.
class TShellNotices {
public:
  virtual ~TShellNotices() = default;
  // The wizard could not be found or started; reason is for the log, not for the box.
  virtual void StartFailed(const std::string& reason) = 0;
  virtual void ItemsSkipped(const std::vector<std::string>& items) = 0;
};

enum class TInvokeResult { irStarted, irNothingToStart, irFailed };

// The wizard's program file: the path in the machine's settings, then the one the wizard
// stores for the user at every start, then "paktonpack" in ownFolder; the first that names
// a program file counts.
std::optional<std::filesystem::path> FindWizard(const std::filesystem::path& ownFolder);

class TContextMenu {
public:
  TContextMenu(TShellNotices& notices, std::filesystem::path ownFolder)
      : FNotices(notices), FOwnFolder(std::move(ownFolder)) {}

  // items: paths or addresses as the file manager hands them.
  TInvokeResult InvokeCommand(const std::vector<std::string>& items,
                              const std::filesystem::path& workingFolder);

private:
  TInvokeResult StartWizard(const std::vector<std::string>& paths);

  TShellNotices& FNotices;
  std::filesystem::path FOwnFolder;
};

}  // namespace pakton
