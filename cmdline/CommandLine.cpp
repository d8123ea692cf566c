/*
 * Turns switch/value pairs into a TCommand and decides whether they fit together. ParseCommandLine
 * resolves each switch name to an index, then Apply sets its flag and has ApplySwitch check and
 * store the value. The weights returned are summed, and the total must be in the table of
 * IsValidCombination; a failed check adds 999, so parsing can go on and report further problems
 * although the outcome is settled. Once COF turns up, ReadCommandFile starts a fresh TCommand and
 * decides alone. Parsing also touches the disk, since SetTarget creates the target folder.
 */
#include "CommandLine.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <system_error>

#include "platform/Text.h"

namespace pakton {

namespace {

// A null Name reserves the index for a switch that SwitchIndex cannot return, so swMail is reached
// only through the command file.
struct TSwitchInfo {
  const char* Name;
  int Weight;
};

// Indexed by TSwitch; the mail flag has no switch text of its own.
constexpr std::array<TSwitchInfo, kSwitchCount - 1> kSwitches{{
    {"PL", 1},   {"PLL", 1},  {"P", 2},    {"T", 4},      {"S", 8},    {"SR", 8},
    {"SL", 128}, {"SLR", 128}, {"J", 32},  {"TH", 0},     {"C", 0},    {"txt", 0},
    {"rtf", 0},  {"SP", 0},   {"II", 0},   {"EX", 0},     {nullptr, 0}, {"NC", 0},
    {"SI", 0},   {"GEN", 1},  {"REL", 0},  {"PLS", 1},    {"ERTF", 0}, {"GENS", 1},
    {"PHP", 0},  {"WAV", 0},  {"COF", 0},  {"CLO", 0},    {"OS", 0},
}};

// The error_code overload turns a path that cannot be examined into false instead of an exception.
bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// The password kinds of weight 1; Apply marks swPL for each of them.
bool IsListKind(TSwitch index) {
  return index == swPL || index == swPLL || index == swPLS || index == swGEN || index == swGENS;
}

}  // namespace

// Removes one leading sign only, so --pl stays unmatched.
TSwitch SwitchIndex(std::string_view argument) {
  if (!argument.empty() && (argument.front() == '/' || argument.front() == '-'))
    argument.remove_prefix(1);
  for (size_t i = 0; i < kSwitches.size(); ++i)
    if (kSwitches[i].Name && SameTextAscii(argument, kSwitches[i].Name))
      return static_cast<TSwitch>(i);
  return swUnknown;
}

// A list 1 with T 4 and S 8 gives 13, with P 2 instead 14, and J 32 passes alone. A repeated
// switch counts again: two S with P and T give 22 and are refused.
bool IsValidCombination(int sum) {
  static constexpr std::array kAccepted{13,  14,  29,  30,  32,  33,  34,  44,  45,
                                        133, 134, 141, 142, 149, 157, 158, 165, 166};
  return std::find(kAccepted.begin(), kAccepted.end(), sum) != kAccepted.end();
}

// Looks at each argument, values included, and does not need a valid command line; a bare SI
// without its sign does not count here, though SwitchIndex accepts it.
bool HasSilentSwitch(const std::vector<std::string>& args) {
  return std::any_of(args.begin(), args.end(), [](const std::string& arg) {
    return SameTextAscii(arg, "/SI") || SameTextAscii(arg, "-SI");
  });
}

TCommandParser::TCommandParser(TThemeFolders themes, TShowError showError)
    : FThemes(std::move(themes)), FShowError(std::move(showError)) {}

bool TCommandParser::ParseCommandLine(const std::vector<std::string>& args, TCommand& command) {
  command = TCommand{};
  // An even count guarantees that args[i + 1] exists in the loop below.
  if (args.size() % 2 != 0) {
    FShowError("Fehlerhafte Parameterübergabe!\nEinem Schalter fehlt der zugehörige Parameter!");
    return false;
  }
  int sum = 0;
  for (size_t i = 0; i < args.size(); i += 2) {
    const TSwitch index = SwitchIndex(args[i]);
    // The sum so far is dropped when COF appears. Its path converts to a temporary before
    // ReadCommandFile resets command, so the reset cannot change the path being read.
    sum += Apply(index, args[i + 1], command);
    // The command file replaces the rest of the command line and decides alone.
    if (index == swCOF) return ReadCommandFile(command.paraCOF, command);
  }
  if (!IsValidCombination(sum)) {
    FShowError("Ungültige Parameterkombination");
    return false;
  }
  return true;
}

// kSwitches has no entry for swUnknown, so that index must not reach the table.
int TCommandParser::Weight(TSwitch index) {
  return index == swUnknown ? 0 : kSwitches[index].Weight;
}

// The flag is set before the value is checked, so a flag alone does not prove that its value was
// accepted.
int TCommandParser::Apply(TSwitch index, const std::string& value, TCommand& command) {
  command.bParams[index] = true;
  // LoadSwitch reads a list file only under swPL, and HasPasswordSwitch tests only P and swPL;
  // without this line a PLS file would go unread.
  if (IsListKind(index)) command.bParams[swPL] = true;
  try {
    return ApplySwitch(index, value, command);
  } catch (const std::exception&) {
    FShowError("Ungültiger Parameter");
    return kFailedCheck;
  }
}

// The 999 lies above the largest accepted sum, 166, so one failure settles the outcome.
int TCommandParser::Check(bool passed, const char* message) {
  if (passed) return 0;
  FShowError(message);
  return kFailedCheck;
}

// Gives an absolute, normalised path when the file is there, so it still holds if the working
// folder changes; otherwise returns the text as typed and clears exists.
std::string TCommandParser::ExistingFile(const std::string& value, bool& exists) const {
  exists = IsFile(value);
  return exists ? std::filesystem::absolute(value).lexically_normal().string() : value;
}

bool TCommandParser::ThemeExists(const std::string& value) const {
  return IsFile(value) || FThemes.Find(value).has_value();
}

// Replaces the last extension, so out.tar.gz becomes out.tar.exe and plain out becomes out.exe. A
// value ending in a slash has no file name and throws; Apply turns that into a message and 999.
int TCommandParser::SetTarget(const std::string& value, TCommand& command) {
  if (value.empty()) throw std::invalid_argument("no target");
  std::filesystem::path target = std::filesystem::absolute(value).lexically_normal();
  if (!target.has_filename()) throw std::invalid_argument("no file name");
  target.replace_extension(".exe");
  command.paraTarget = target.string();
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  return Check(!error && std::filesystem::is_directory(target.parent_path()),
               "Zielverzeichnis kann nicht angelegt werden!");
}

int TCommandParser::ApplySwitch(TSwitch index, const std::string& value, TCommand& command) {
  const int weight = Weight(index);
  bool exists = false;
  const auto existing = [&](std::string& field, const char* message) {
    field = ExistingFile(value, exists);
    return weight + Check(exists, message);
  };
  // A null field suits a switch of which only the flag is kept, as with SI.
  const auto plus = [&](std::string* field, const char* message) {
    if (field) *field = value;
    return weight + Check(value == "+", message);
  };
  switch (index) {
    case swPL:
    case swPLL:
    case swPLS:
      return existing(command.paraPasswordList, "Passwortlistendatei existiert nicht!");
    case swGEN:
    case swGENS:
      // This is a generator specification and not a path, so no file is checked;
      // ParseGeneratorRequest reads it while loading.
      command.paraPasswordList = value;
      return weight;
    case swP:
      command.paraPassword = TSecretString(value);
      return weight;
    case swT:
      return weight + SetTarget(value, command);
    case swS:
    case swSR:
      // Stored unchecked; LoadSources splits the text at its semicolons.
      command.paraSource = value;
      return weight;
    case swSL:
    case swSLR:
      return existing(command.paraSourceliste, "Quelllistendatei existiert nicht!");
    case swJ:
      return existing(command.paraJob, "Jobdatei existiert nicht!");
    case swTH:
      command.paraTheme = value;
      return Check(ThemeExists(value), "Themendatei existiert nicht!");
    case swC:
      command.paraCompression = AsciiLower(value);
      return Check(command.paraCompression == "zip" || command.paraCompression == "cab",
                   "Parameter für Kompression fehlerhaft!");
    case swTxt:
      return existing(command.paraMessage, "Textdatei existiert nicht!");
    case swRtf:
      return existing(command.paraRichText, "Informationsdatei existiert nicht!");
    case swSP:
      return plus(&command.paraSavePathInfo, "Parameter für Speichere Pfadangaben fehlerhaft!");
    case swII:
      return plus(&command.paraIsInstaller, "Parameter für Installer fehlerhaft!");
    case swEX:
      return existing(command.paraExecute, "Ausfühbare Datei existiert nicht!");
    case swMail:
      return plus(&command.paraMail, "Parameter für Mail fehlerhaft!");
    case swNC:
      return existing(command.paraNoCompression, "Nicht-Komprimieren-Liste existiert nicht!");
    case swSI:
      return plus(nullptr, "Parameter für Silent fehlerhaft!");
    case swREL:
      return plus(&command.paraSaveRelPathInfo, "Parameter für Relativen Pfad fehlerhaft!");
    case swERTF:
      return existing(command.paraERTF, "Zu verschlüsselnde Nachricht existiert nicht!");
    case swPHP:
      command.paraPHP = value;
      command.ControlScriptGiven = true;
      return Check(!value.empty(), "Keine Internetadresse für PHP Skript angegeben!");
    case swWAV:
      return existing(command.paraWAV, "Sprachnotiz existiert nicht!");
    case swCOF:
      return existing(command.paraCOF, "Kommandodatei existiert nicht!");
    case swCLO:
      command.paraCloud = AsciiUpper(value);
      return Check(command.paraCloud == "DB" || command.paraCloud == "GD" ||
                       command.paraCloud == "OD",
                   "Falscher Cloud Parameter!");
    case swOS: {
      const auto system = RecipientSystemNamed(value);
      // An unrecognised name leaves paraOS at its former value.
      if (system) command.paraOS = *system;
      return Check(system.has_value(), "Parameter für Zielsystem fehlerhaft! Erlaubt sind linux und windows.");
    }
    case swUnknown:
      break;
  }
  FShowError("Ungültiger Parameter: " + value);
  return kFailedCheck;
}

}  // namespace pakton
