// VMPSHL4: the file managers' menu entry. Hands the selected items to the wizard, and
// registers the entry with Dolphin, Nautilus, Nemo and Thunar.

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "ContextM.h"
#include "DesktopNotices.h"
#include "MenuRegistration.h"

namespace {

// Printed by Usage on stderr along with exit code 2, which keeps a mistyped command line distinct
// from the 1 of a failed action.
constexpr std::string_view kUsage =
    "Usage: VMPSHL4 [--] FILE...\n"
    "       VMPSHL4 --register [--system]\n"
    "       VMPSHL4 --unregister [--system]\n";

// The kernel's link gives the absolute path of the running binary, whatever argv[0] or the working
// folder says; read_symlink throws when it cannot be read.
std::filesystem::path OwnProgram() { return std::filesystem::read_symlink("/proc/self/exe"); }

int Usage() {
  std::cerr << kUsage;
  return 2;
}

int ChangeRegistration(bool registering, bool forAllUsers) {
  // Checked before any folder is worked out, so a refused request changes nothing. The effective
  // user id counts, so sudo passes.
  if (forAllUsers && ::geteuid() != 0) {
    std::cerr << "VMPSHL4: only root can register the menu entry for all users\n";
    return 1;
  }
  const pakton::TMenuRegistration registration(forAllUsers ? pakton::SystemMenuFolders()
                                                           : pakton::UserMenuFolders());
  try {
    if (registering) registration.Register(OwnProgram());
    else registration.Unregister();
  } catch (const pakton::EPaktonError& error) {
    std::cerr << "VMPSHL4: " << error.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // Registration switches count only as the first argument, with --system as the sole companion.
  if (!arguments.empty() && (arguments[0] == "--register" || arguments[0] == "--unregister")) {
    const bool system = arguments.size() == 2 && arguments[1] == "--system";
    if (arguments.size() > 2 || (arguments.size() == 2 && !system)) return Usage();
    return ChangeRegistration(arguments[0] == "--register", system);
  }
  std::vector<std::string> items;
  // The first "--" ends the options: after it, names such as "-a.txt" or a second "--" are items.
  // A lone "-" is an item anywhere.
  bool options = true;
  for (const std::string& argument : arguments) {
    if (options && argument == "--") options = false;
    else if (options && argument.starts_with('-') && argument.size() > 1) return Usage();
    else items.push_back(argument);
  }
  pakton::TDesktopNotices notices(argc, argv);
  std::error_code error;
  // The error_code overload does not throw when the working folder has been deleted; here is then
  // empty.
  const std::filesystem::path here = std::filesystem::current_path(error);
  const auto result = pakton::TContextMenu(notices, OwnProgram().parent_path()).InvokeCommand(items, here);
  return result == pakton::TInvokeResult::irFailed ? 1 : 0;
}
