/*
 * Reads the stub's arguments and answers questions about them. Parse gathers the switches, and a
 * parameter file then overrides what they set. EnsureTargetFolder belongs before IsComplete,
 * because it clears a target that cannot be made and so changes the answer. The free functions
 * look at the raw arguments and do not depend on Parse.
 */
#include "StubCommandLine.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/Text.h"
#include "platform/IniFile.h"
#include "platform/PathText.h"

namespace pakton {

namespace {

// "/p", "-P" and so on; name is the switch letter(s) in lower case.
bool IsSwitch(const std::string& arg, std::string_view name) {
  // The length test comes first, so an empty argument never reaches arg[0]. name must be given in
  // lower case, as only arg is folded.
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
    // The index is not moved past the value, so "/p /e" sets the password to "/e" and also turns
    // on DoExecute. As the last argument, a switch that needs a value is ignored.
    if (IsSwitch(arg, "p") && hasValue) line.DirectPassword = args[i + 1];
    else if (IsSwitch(arg, "t") && hasValue) line.DirectTargetDir = args[i + 1];
    else if (IsSwitch(arg, "f") && hasValue) parameterFile = args[i + 1];
    else if (IsSwitch(arg, "e")) line.DoExecute = true;
    else if (IsSwitch(arg, "o")) line.DoOpen = true;
  }
  // Read after the loop, so the file wins wherever "/f" stood. All four settings are overwritten,
  // not merged, and only the exact text "1" turns a flag on.
  if (!parameterFile.empty()) {
    const TIniFile ini = TIniFile::Load(PathFromUtf8(parameterFile));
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
  const std::filesystem::path folder = PathFromUtf8(DirectTargetDir);
  // The result is judged by is_directory, not by this call's error, so a folder that already
  // exists counts as success and a plain file of that name does not.
  std::filesystem::create_directories(folder, error);
  if (!std::filesystem::is_directory(folder, error)) DirectTargetDir.clear();
}

bool TStubCommandLine::IsComplete(bool isInstaller) const {
  return !DirectPassword.empty() && (isInstaller || !DirectTargetDir.empty());
}

TInfoRequest InfoRequestOf(const std::vector<std::string>& args) {
  // Beside any other argument these words are not requests, so a package called with several
  // arguments is never diverted to help.
  if (args.size() != 1) return TInfoRequest::irNone;
  if (args[0] == "--help" || args[0] == "-h") return TInfoRequest::irHelp;
  return args[0] == "--version" ? TInfoRequest::irVersion : TInfoRequest::irNone;
}

std::string StubUsage(std::string_view program) {
  std::string usage = "Aufruf: ";
  usage.append(program).append(
      " [DATEI.qlvp] [SCHALTER ...] [ANTWORTDATEIEN ...]\n"
      "Schalter mit \"/\" oder \"-\", Groß- und Kleinschreibung egal:\n"
      "  /p PASSWORT   öffnet das Paket mit diesem Passwort\n"
      "  /t ORDNER     Zielordner; fehlende Ordner werden angelegt\n"
      "  /f DATEI      Parameterdatei (INI, Abschnitt \"Params\": Password, Target, Execute, Open) statt /p, /t, /e, /o\n"
      "  /e            startet nach dem Entpacken die Startdatei\n"
      "  /o            öffnet nach dem Entpacken den Zielordner\n"
      "  /u            ohne Wirkung\n"
      "  /th THEMA     Vorschau einer Themendatei (nur als erstes Argument)\n"
      "Mit Passwort und Zielordner (Installationspakete: Passwort allein) wird ohne Rückfrage entpackt.\n");
  return usage;
}

bool IsThemePreviewRequest(const std::vector<std::string>& args) {
  // Only the first position counts, and the theme name must follow; what stands after it is not
  // looked at.
  return args.size() >= 2 && (IsSwitch(args[0], "th"));
}

bool IsViewerFileArgument(const std::vector<std::string>& args) {
  // Judges by the name alone and does not touch the disk: "Brief.QLVP" matches whether or not it
  // exists.
  return !args.empty() && AsciiLower(std::filesystem::path(args[0]).extension().string()) == ".qlvp";
}

}  // namespace pakton
