#pragma once
// The command line of paktoncmd: switch/value pairs, each checked as it is read, whose
// weights must add up to one of the accepted combinations.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "creation/StubTemplates.h"
#include "creation/ThemeFolders.h"
#include "platform/SecretBytes.h"
#include "signing/PackageSigner.h"

namespace pakton {

// The switch indices; their order is part of the behaviour (loading visits them in order).
enum TSwitch : int {
  swPL, swPLL, swP, swT, swS, swSR, swSL, swSLR, swJ, swTH, swC, swTxt, swRtf, swSP, swII,
  swEX, swMail, swNC, swSI, swGEN, swREL, swPLS, swERTF, swGENS, swPHP, swWAV, swCOF, swCLO, swOS,
  swUnknown
};
inline constexpr int kSwitchCount = swUnknown + 1;

// Added to the sum by a failed check, so that no combination is accepted any more.
inline constexpr int kFailedCheck = 999;

struct TCommand {
  std::string paraPasswordList;  // list file (PL, PLL, PLS) or generator specification
  TSecretString paraPassword;
  std::string paraTarget;  // absolute, ending in ".exe"
  std::string paraSource;  // ";"-separated
  std::string paraSourceliste;
  std::string paraTheme;  // as given: a path, or a name inside a themes folder
  std::string paraJob;
  std::string paraMessage;
  std::string paraRichText;
  std::string paraCompression;  // "zip" or "cab", lower case
  std::string paraSavePathInfo;
  std::string paraSaveRelPathInfo;
  std::string paraIsInstaller;
  std::string paraExecute;
  std::string paraMail;
  std::string paraNoCompression;
  std::string paraERTF;
  std::string paraPHP;
  std::string paraWAV;
  std::string paraCOF;
  std::string paraCloud;
  TRecipientSystem paraOS = TRecipientSystem::rsLinux;
  // From the command file's section Sign: every package is signed with it.
  std::optional<TSignerIdentity> paraSign;
  // One flag per switch given; swPL also stands for every kind of password list.
  std::array<bool, kSwitchCount> bParams{};
  bool ControlScriptGiven = false;

  bool Has(TSwitch index) const { return bParams[index]; }
  // P or any kind of list: a job's own password then goes unused.
  bool HasPasswordSwitch() const { return Has(swP) || Has(swPL); }
};

// "/PL", "-pl" and "pl" are one switch; swUnknown for anything else.
TSwitch SwitchIndex(std::string_view argument);

// The accepted sums of the weights (list 1, P 2, T 4, S/SR 8, J 32, SL/SLR 128).
bool IsValidCombination(int sum);

// True when an argument asks for silent mode ("/SI" or "-SI", any case).
bool HasSilentSwitch(const std::vector<std::string>& args);

class TIniFile;

class TCommandParser {
public:
  using TShowError = std::function<void(const std::string& message)>;

  // Relative paths are taken from the current working folder; a bare theme name may also
  // name a file in the themes folders.
  TCommandParser(TThemeFolders themes, TShowError showError);

  // args without the program name. Reports every failed check; true when a package may be
  // made from the outcome.
  bool ParseCommandLine(const std::vector<std::string>& args, TCommand& command);

  // Reads the command file named by COF in place of the command line; true when accepted.
  bool ReadCommandFile(const std::filesystem::path& file, TCommand& command);

private:
  static int Weight(TSwitch index);
  // Sets the switch's flags and applies its value; returns the weight it adds, with
  // kFailedCheck on failure (an exception while applying counts as one).
  int Apply(TSwitch index, const std::string& value, TCommand& command);
  int ApplySwitch(TSwitch index, const std::string& value, TCommand& command);
  int Check(bool passed, const char* message);
  std::string ExistingFile(const std::string& value, bool& exists) const;
  bool ThemeExists(const std::string& value) const;
  int SetTarget(const std::string& value, TCommand& command);
  int ReadSignSection(const TIniFile& ini, TCommand& command);

  TThemeFolders FThemes;
  TShowError FShowError;
};

}  // namespace pakton
