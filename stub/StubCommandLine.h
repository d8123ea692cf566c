#pragma once
// The stub's command line: unattended opening ("/p", "/t", "/f", "/e", "/o"), the theme
// preview ("/th") and the viewer-required file given as first argument.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pakton {

struct TStubCommandLine {
  std::string DirectPassword;
  std::string DirectTargetDir;
  bool DoExecute = false;
  bool DoOpen = false;
  bool UsesParameterFile = false;

  // args excludes the program name. Switches are compared without regard to case, "-" works
  // like "/", a switch with a value takes the next argument (when there is one) and every
  // argument is examined, values included, so a later switch of the same kind wins.
  // "/f" reads section "Params" of an INI file and then replaces "/p", "/t", "/e" and "/o".
  static TStubCommandLine Parse(const std::vector<std::string>& args);

  // Creates a missing target folder with its parents; a folder that cannot be made is
  // dropped, so the command line no longer counts as complete.
  void EnsureTargetFolder();

  // Installer packages need only the password; others the target folder as well.
  bool IsComplete(bool isInstaller) const;
};

// "--help" or "-h" as the only argument asks for the switches, "--version" for the version;
// any other command line is for the package.
enum class TInfoRequest { irNone, irHelp, irVersion };
TInfoRequest InfoRequestOf(const std::vector<std::string>& args);

// The switches, one line each, as "--help" prints them; program is the name it was called by.
std::string StubUsage(std::string_view program);

// "/th THEME" as the first two arguments; the caller checks that the theme file exists.
bool IsThemePreviewRequest(const std::vector<std::string>& args);

// The first argument names a viewer-required package (extension ".qlvp" in any case).
bool IsViewerFileArgument(const std::vector<std::string>& args);

}  // namespace pakton
