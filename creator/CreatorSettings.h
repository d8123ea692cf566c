#pragma once
// The wizard's settings file: every key it reads and writes, its default, and the rules
// that tie keys together. The file is an INI file written with TIniFile, so keys this
// model does not know (the cloud services' tokens) stay as they are.

#include <chrono>
#include <string>
#include <string_view>

#include "platform/IniFile.h"

namespace pakton {

// The password generator's options; the setters keep the rules between them.
class TGeneratorSettings {
public:
  bool Status = false;       // generate a password when the password page is entered empty
  bool EnforceSaveAs = true;  // offer to save a generated password at once
  bool Minlen = true;         // sound when the minimum length is reached
  bool Equals = true;         // sound when both entries match
  bool Big = true;
  bool Small = true;
  bool Number = true;
  bool Special = false;
  std::string Personal;       // the own character set
  bool Seperator = true;

  int PwdLength() const { return FPwdLength; }
  int PwdMinLength() const { return FPwdMinLength; }
  int Seperatorlength() const { return FSeperatorlength; }

  // At least 1; a longer minimum raises the generated length with it.
  void SetPwdMinLength(int value);
  // Never below the minimum.
  void SetPwdLength(int value);
  // Between 1 and one less than the generated length.
  void SetSeperatorlength(int value);
  int MaxSeperatorlength() const;

  // One character class stays on: when all four are off, upper case returns.
  void KeepOneClass();
  // The four classes count only while the own character set is empty.
  bool ClassesApply() const;

private:
  int FPwdLength = 12;
  int FPwdMinLength = 8;
  int FSeperatorlength = 4;
};

inline constexpr const char* kThemePackStandardAddress = "https://download.velmora.de/pakton4/themen/standard.zip";
inline constexpr const char* kThemePackProAddress = "https://download.velmora.de/pakton4/themen/pro.zip";

struct TCreatorSettings {
  // General
  bool FirstStart = true;
  bool AutoUpdateCheck = false;
  bool GeneratePaketName = true;
  std::string NamePattern = "Pakton";
  bool AutoGenerateQR = true;
  std::string RecipientSystem = "linux";  // the stub the name step chose last: "linux" or "windows"
  // Settings
  bool LoadLastTheme = true;
  bool LoadLastJob = false;
  bool GridLines = false;
  bool FbNoPopUp = false;
  int HideDelay = 5;  // seconds, 1..10
  std::string Kompression = "*.zip *.rar *.mpg  *.mpeg *.jpg *.jpeg";
  bool KompressionsStatus = false;
  std::string SignTool;
  std::string SignCommand;
  bool Sign = false;
  // Jobs
  std::string LastJobFile;
  int Fastjump = 2;  // 0..4
  // Themes
  std::string LastThemeFile;
  // Central
  std::string CentralPath;
  // Access
  std::string LastUsed;
  std::string LastCheck;
  bool ShowMain = false;
  TGeneratorSettings Generator;
  // Admin
  bool EnforceTheme = false;
  // ThemePacks: where "Standard Themen ..." and "Pro Themen ..." download from
  std::string ThemePackStandard = kThemePackStandardAddress;
  std::string ThemePackPro = kThemePackProAddress;

  // Checking one of the two boxes clears the other.
  void SetLoadLastJob(bool on);
  void SetLoadLastTheme(bool on);
};

inline constexpr int kMinHideDelay = 1, kMaxHideDelay = 10;
inline constexpr int kMinFastjump = 0, kMaxFastjump = 4;

// Every key, with its default where the file lacks it, and the rules applied as the
// settings page would apply them.
TCreatorSettings ReadSettings(const TIniFile& ini, std::chrono::system_clock::time_point now);
void WriteSettings(const TCreatorSettings& settings, TIniFile& ini);

// Date and time as the settings file keeps them ("24.12.2024 18:30:05", local time).
std::string DateTimeText(std::chrono::system_clock::time_point when);

// The cloud services keep their tokens in these sections of the settings file.
inline constexpr std::string_view kCloudSections[] = {"GDrive", "Dropbox", "OneDrive", "HiDrive"};
void EraseCloudSections(TIniFile& ini);
// The cloud sections of to become exactly those of from.
void CopyCloudSections(const TIniFile& from, TIniFile& to);

}  // namespace pakton
