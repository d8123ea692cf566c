#include "StubCommandLine.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/Text.h"
#include "platform/IniFile.h"

namespace pakton {

namespace {

// "/p", "-P" and so on; name is the switch letter(s) in lower case.
bool IsSwitch(const std::string& arg, std::string_view name) {
  return arg.size() == name.size() + 1 && (arg[0] == '/' || arg[0] == '-') &&
         AsciiLower(arg.substr(1)) == name;
}

}  // namespace

TStubCommandLine TStubCommandLine::Parse(const std::vector<std::string>& args) {
  TStubCommandLine line;
  std::string parameterFile;
  for (size_t i = 0; i < args.size(); ++i) {
    const bool hasValue = i + 1 < args.size();
    const std::string& arg = args[i];
    if (IsSwitch(arg, "p") && hasValue) line.DirectPassword = args[i + 1];
    else if (IsSwitch(arg, "t") && hasValue) line.DirectTargetDir = args[i + 1];
    else if (IsSwitch(arg, "f") && hasValue) parameterFile = args[i + 1];
    else if (IsSwitch(arg, "e")) line.DoExecute = true;
    else if (IsSwitch(arg, "o")) line.DoOpen = true;
  }
  if (!parameterFile.empty()) {
    const TIniFile ini = TIniFile::Load(parameterFile);
    line.UsesParameterFile = true;
    line.DirectPassword = ini.ReadString("Params", "Password");
    line.DirectTargetDir = ini.ReadString("Params", "Target");
    line.DoExecute = ini.ReadString("Params", "Execute") == "1";
    line.DoOpen = ini.ReadString("Params", "Open") == "1";
  }
  return line;
}

void TStubCommandLine::EnsureTargetFolder() {
  if (DirectTargetDir.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(DirectTargetDir, error);
  if (!std::filesystem::is_directory(DirectTargetDir, error)) DirectTargetDir.clear();
}

bool TStubCommandLine::IsComplete(bool isInstaller) const {
  return !DirectPassword.empty() && (isInstaller || !DirectTargetDir.empty());
}

bool IsThemePreviewRequest(const std::vector<std::string>& args) {
  return args.size() >= 2 && (IsSwitch(args[0], "th"));
}

bool IsViewerFileArgument(const std::vector<std::string>& args) {
  return !args.empty() && AsciiLower(std::filesystem::path(args[0]).extension().string()) == ".qlvp";
}

}  // namespace pakton
