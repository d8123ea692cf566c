// The command file (switch COF): an INI file that replaces the whole command line.

#include <algorithm>
#include <iterator>
#include <string>

#include "CommandLine.h"
#include "platform/Text.h"
#include "platform/IniFile.h"

namespace pakton {

namespace {

// One INI entry that maps straight to a switch: the value found under Section and Key goes through
// the same Apply as a command-line argument.
struct TFileSwitch {
  const char* Section;
  const char* Key;
  TSwitch Index;
};

// Applied in this order, after the job, theme, password, target and source entries.
constexpr TFileSwitch kAdds[] = {
    {"Adds", "TXT", swTxt},     {"Adds", "RTF", swRtf},   {"Adds", "ERTF", swERTF},
    {"Adds", "WAV", swWAV},     {"PHP", "URL", swPHP},    {"NC", "Name", swNC},
    {"C", "Type", swC},         {"Misc", "Silent", swSI}, {"Misc", "Mail", swMail},
    {"Misc", "SP", swSP},       {"Misc", "REL", swREL},   {"Misc", "OS", swOS},
};

// Field is a member pointer, so one loop can check and store each path of the identity.
struct TSignFile {
  const char* Key;
  std::filesystem::path TSignerIdentity::*Field;
  const char* Missing;
};

constexpr TSignFile kSignFiles[] = {
    {"Cert", &TSignerIdentity::Cert, "Zertifikatsdatei existiert nicht!"},
    {"Key", &TSignerIdentity::Key, "Schlüsseldatei existiert nicht!"},
    {"PKCS12", &TSignerIdentity::Pkcs12, "PKCS#12-Datei existiert nicht!"},
    {"Chain", &TSignerIdentity::Chain, "Zertifikatskette existiert nicht!"},
    {"PassFile", &TSignerIdentity::PassFile, "Passphrasendatei existiert nicht!"},
};

}  // namespace

// Section Sign: a certificate and its key, or one PKCS #12 file; the pass phrase only ever
// from a file.
int TCommandParser::ReadSignSection(const TIniFile& ini, TCommand& command) {
  const auto given = [&](const TSignFile& entry) { return ini.HasKey("Sign", entry.Key); };
  // Without any of these keys paraSign stays unset and nothing is added to the sum.
  if (std::none_of(std::begin(kSignFiles), std::end(kSignFiles), given)) return 0;
  TSignerIdentity identity;
  int sum = 0;
  for (const TSignFile& entry : kSignFiles) {
    if (!given(entry)) continue;
    bool exists = false;
    // A missing file leaves its path as written, and the loop goes on so that each missing file is
    // reported.
    identity.*entry.Field = ExistingFile(ini.ReadString("Sign", entry.Key), exists);
    sum += Check(exists, entry.Missing);
  }
  sum += Check(identity.Complete(),
               "Zum Signieren Zertifikat und Schlüssel oder eine PKCS#12-Datei angeben!");
  command.paraSign = identity;
  return sum;
}

bool TCommandParser::ReadCommandFile(const std::filesystem::path& file, TCommand& command) {
  // The reset drops what earlier switches set, so the path is saved first and put back together
  // with its flag.
  const std::string cof = command.paraCOF;
  command = TCommand{};
  command.paraCOF = cof;
  command.bParams[swCOF] = true;
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    FShowError("Kommandodatei nicht gefunden!");
    return false;
  }
  const TIniFile ini = TIniFile::Load(file);
  int sum = 0;
  // An absent key adds neither a flag nor a weight; a key that is present is judged like a switch.
  const auto apply = [&](const char* section, const char* key, TSwitch index) {
    if (ini.HasKey(section, key)) sum += Apply(index, ini.ReadString(section, key), command);
  };
  apply("Job", "Name", swJ);
  apply("Theme", "Name", swTH);
  if (ini.HasKey("Password", "Type")) {
    const std::string type = AsciiLower(ini.ReadString("Password", "Type"));
    const TSwitch kind = SwitchIndex(type);
    // SwitchIndex also matches names such as T or COF, so only password kinds are let through. P
    // with T 4 and S 8 sums to 12 and is refused; with J 32 it reaches 44, which is accepted.
    if (kind == swP || kind == swPL || kind == swPLL || kind == swPLS || kind == swGEN ||
        kind == swGENS) {
      // Here a single password weighs nothing, so it needs a job to be accepted.
      sum += Apply(kind, ini.ReadString("Password", "Specific"), command) -
             (kind == swP ? Weight(swP) : 0);
    } else {
      // kind may be swUnknown here; bParams has kSwitchCount entries, which includes a slot for
      // it.
      command.bParams[kind] = true;
      FShowError("Kein erkannter Passworttyp!");
      sum += kFailedCheck;
    }
  }
  apply("Target", "Name", swT);
  if (ini.HasKey("Source", "Type")) {
    const TSwitch kind = SwitchIndex(ini.ReadString("Source", "Type"));
    // Another type adds no weight and no message of its own; a list 1 with T 4 then stays at 5,
    // which is refused below.
    if (kind == swS || kind == swSR || kind == swSL || kind == swSLR)
      sum += Apply(kind, ini.ReadString("Source", "Specific"), command);
  }
  for (const TFileSwitch& entry : kAdds) apply(entry.Section, entry.Key, entry.Index);
  // EX bypasses Apply: its weight is 0, so only a failed file check can change the sum.
  if (ini.HasKey("II", "EX")) {
    command.bParams[swEX] = true;
    command.paraExecute = ini.ReadString("II", "EX");
    bool exists = false;
    command.paraExecute = ExistingFile(command.paraExecute, exists);
    sum += Check(exists, "Executable existiert nicht!");
    // II counts only beside EX, and a value other than + simply leaves the installer flag off,
    // whereas the command line reports it as an error.
    if (ini.ReadString("II", "II", "-") == "+") {
      command.bParams[swII] = true;
      command.paraIsInstaller.assign(1, '+');
    }
  }
  sum += ReadSignSection(ini, command);
  if (!IsValidCombination(sum)) {
    FShowError("Ungültige Parameterkombination in Kommandodatei!");
    return false;
  }
  return true;
}

}  // namespace pakton
