/*
 * Translates the wizard's settings between INI text and typed members, and keeps the values within
 * their limits. Two tables link a section and key to a member, and ReadKeys and WriteKeys walk
 * them, so one table row covers both directions. Values with rules of their own, such as the
 * password lengths and theme pack addresses, are handled individually in ReadSettings and
 * WriteSettings. The cloud sections are in neither table and are only erased or copied whole.
 */
#include "creator/CreatorSettings.h"

#include <algorithm>
#include <ctime>
#include <span>
#include <tuple>
#include <variant>

#include "platform/Text.h"

namespace pakton {

namespace {

// One key of the file and the member that holds it; the member's initial value is the
// key's default.
template <class T>
struct TKey {
  const char* Section;
  const char* Key;
  // A further type needs its own branch in ReadKeys and WriteKeys, whose last branch treats
  // whatever remains as a string.
  std::variant<bool T::*, int T::*, std::string T::*> Member;
};

using TSettingsKey = TKey<TCreatorSettings>;
using TGeneratorKey = TKey<TGeneratorSettings>;

// The section matters: "LastTheme" and "LastJob" are switches under "Settings" but file paths
// under "Themes" and "Jobs".
const TSettingsKey kSettingsKeys[] = {
    {"General", "FirstStart", &TCreatorSettings::FirstStart},
    {"General", "AutoUpdateCheck", &TCreatorSettings::AutoUpdateCheck},
    {"General", "GeneratePaketName", &TCreatorSettings::GeneratePaketName},
    {"General", "NamePattern", &TCreatorSettings::NamePattern},
    {"General", "AutoGenerateQR", &TCreatorSettings::AutoGenerateQR},
    {"General", "RecipientSystem", &TCreatorSettings::RecipientSystem},
    {"Settings", "LastTheme", &TCreatorSettings::LoadLastTheme},
    {"Settings", "LastJob", &TCreatorSettings::LoadLastJob},
    {"Settings", "GridLines", &TCreatorSettings::GridLines},
    {"Settings", "FbNoPopUp", &TCreatorSettings::FbNoPopUp},
    {"Settings", "HideDelay", &TCreatorSettings::HideDelay},
    {"Settings", "Kompression", &TCreatorSettings::Kompression},
    {"Settings", "KompressionsStatus", &TCreatorSettings::KompressionsStatus},
    {"Settings", "SignTool", &TCreatorSettings::SignTool},
    {"Settings", "SignCommand", &TCreatorSettings::SignCommand},
    {"Settings", "Sign", &TCreatorSettings::Sign},
    {"Jobs", "LastJob", &TCreatorSettings::LastJobFile},
    {"Jobs", "Fastjump", &TCreatorSettings::Fastjump},
    {"Themes", "LastTheme", &TCreatorSettings::LastThemeFile},
    {"Central", "Path", &TCreatorSettings::CentralPath},
    {"Access", "Last Used", &TCreatorSettings::LastUsed},
    {"Access", "LastCheck", &TCreatorSettings::LastCheck},
    {"Access", "ShowMain", &TCreatorSettings::ShowMain},
    {"Admin", "EnforceTheme", &TCreatorSettings::EnforceTheme},
};

constexpr const char* kGenerator = "Generator";
constexpr const char* kThemePacks = "ThemePacks";
constexpr const char* kThemePackStandardKey = "Standard";
constexpr const char* kThemePackProKey = "Pro";

// The three lengths are absent because they are private and depend on each other; ReadSettings
// passes them through their setters.
const TGeneratorKey kGeneratorKeys[] = {
    {kGenerator, "Status", &TGeneratorSettings::Status},
    {kGenerator, "EnforceSaveAs", &TGeneratorSettings::EnforceSaveAs},
    {kGenerator, "Minlen", &TGeneratorSettings::Minlen},
    {kGenerator, "Equals", &TGeneratorSettings::Equals},
    {kGenerator, "Big", &TGeneratorSettings::Big},
    {kGenerator, "Small", &TGeneratorSettings::Small},
    {kGenerator, "Number", &TGeneratorSettings::Number},
    {kGenerator, "Special", &TGeneratorSettings::Special},
    {kGenerator, "Personal", &TGeneratorSettings::Personal},
    {kGenerator, "Seperator", &TGeneratorSettings::Seperator},
};

// Passes each member's present value as the default, so a missing key changes nothing: without
// "HideDelay" in the file, the initial 5 stays.
template <class T>
void ReadKeys(const TIniFile& ini, std::span<const TKey<T>> keys, T& target) {
  for (const TKey<T>& key : keys) {
    std::visit(
        [&](auto member) {
          auto& value = target.*member;
          using TValue = std::decay_t<decltype(value)>;
          // TValue has the reference stripped; with it, neither comparison would match and every
          // member would be read as a string.
          if constexpr (std::is_same_v<TValue, bool>) value = ini.ReadBool(key.Section, key.Key, value);
          else if constexpr (std::is_same_v<TValue, int>) value = ini.ReadInteger(key.Section, key.Key, value);
          else value = ini.ReadString(key.Section, key.Key, value);
        },
        key.Member);
  }
}

// Writes every key of the table, defaults included, and leaves other keys in the file alone.
template <class T>
void WriteKeys(const T& source, std::span<const TKey<T>> keys, TIniFile& ini) {
  for (const TKey<T>& key : keys) {
    std::visit(
        [&](auto member) {
          const auto& value = source.*member;
          using TValue = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<TValue, bool>) ini.WriteBool(key.Section, key.Key, value);
          else if constexpr (std::is_same_v<TValue, int>) ini.WriteInteger(key.Section, key.Key, value);
          else ini.WriteString(key.Section, key.Key, value);
        },
        key.Member);
  }
}

}  // namespace

void TGeneratorSettings::SetPwdMinLength(int value) {
  FPwdMinLength = std::max(1, value);
  // Setting the length to its own value applies the new lower bound. With length 12, a minimum of
  // 15 raises the length to 15, while a minimum of 10 leaves it at 12.
  SetPwdLength(FPwdLength);
}

void TGeneratorSettings::SetPwdLength(int value) {
  FPwdLength = std::max(FPwdMinLength, value);
  // A shorter length may force the spacing down: with minimum 1 and spacing 4, length 3 gives
  // spacing 2. The former 4 is not remembered when the length grows again.
  SetSeperatorlength(FSeperatorlength);
}

// Length 12 allows up to 11. Length 1 would give 0, below the lower bound that std::clamp is
// given, so the result is held at 1.
int TGeneratorSettings::MaxSeperatorlength() const { return std::max(1, FPwdLength - 1); }

void TGeneratorSettings::SetSeperatorlength(int value) {
  FSeperatorlength = std::clamp(value, 1, MaxSeperatorlength());
}

void TGeneratorSettings::KeepOneClass() {
  if (!Big && !Small && !Number && !Special) Big = true;
}

// A character set of nothing but blanks counts as empty.
bool TGeneratorSettings::ClassesApply() const { return Trim(Personal).empty(); }

// Switching one off does not switch the other on, so both may be off.
void TCreatorSettings::SetLoadLastJob(bool on) {
  LoadLastJob = on;
  if (on) LoadLastTheme = false;
}

void TCreatorSettings::SetLoadLastTheme(bool on) {
  LoadLastTheme = on;
  if (on) LoadLastJob = false;
}

TCreatorSettings ReadSettings(const TIniFile& ini, std::chrono::system_clock::time_point now) {
  TCreatorSettings settings;
  // Set before ReadKeys so that it serves as the default; a stored "LastCheck" replaces it.
  settings.LastCheck = DateTimeText(now);
  ReadKeys<TCreatorSettings>(ini, kSettingsKeys, settings);
  settings.ThemePackStandard = ini.ReadString(kThemePacks, kThemePackStandardKey, kThemePackStandardAddress);
  settings.ThemePackPro = ini.ReadString(kThemePacks, kThemePackProKey, kThemePackProAddress);
  // The file can hold any number, so the ranges are enforced after reading: a delay of 30 becomes
  // 10, and 0 becomes 1.
  settings.HideDelay = std::clamp(settings.HideDelay, kMinHideDelay, kMaxHideDelay);
  settings.Fastjump = std::clamp(settings.Fastjump, kMinFastjump, kMaxFastjump);
  settings.CentralPath = std::string(Trim(settings.CentralPath));
  settings.SignCommand = std::string(Trim(settings.SignCommand));
  // ReadKeys fills the members without the setters, so a file with both switches on is settled
  // here in favour of the job.
  if (settings.LoadLastJob) settings.LoadLastTheme = false;

  TGeneratorSettings& generator = settings.Generator;
  ReadKeys<TGeneratorSettings>(ini, kGeneratorKeys, generator);
  generator.KeepOneClass();
  // The minimum first: it is the length's lower bound, and the length the spacing's upper.
  generator.SetPwdMinLength(ini.ReadInteger(kGenerator, "PwdMinLength", generator.PwdMinLength()));
  // With a stored minimum of 10, length 6 and spacing 20, the length becomes 10 here and the
  // spacing 9 in the next step.
  generator.SetPwdLength(ini.ReadInteger(kGenerator, "PwdLength", generator.PwdLength()));
  generator.SetSeperatorlength(ini.ReadInteger(kGenerator, "Seperatorlength", generator.Seperatorlength()));
  return settings;
}

// Changes only the INI object; saving it is up to the caller. A theme pack key already present is
// rewritten even when the address is the standard one again, or the old address would remain.
void WriteSettings(const TCreatorSettings& settings, TIniFile& ini) {
  WriteKeys<TCreatorSettings>(settings, kSettingsKeys, ini);
  // The addresses appear in the file only where someone chose others.
  for (const auto& [key, value, standard] : {std::tuple{kThemePackStandardKey, &settings.ThemePackStandard, kThemePackStandardAddress},
                                             std::tuple{kThemePackProKey, &settings.ThemePackPro, kThemePackProAddress}})
    if (*value != standard || ini.HasKey(kThemePacks, key)) ini.WriteString(kThemePacks, key, *value);
  const TGeneratorSettings& generator = settings.Generator;
  WriteKeys<TGeneratorSettings>(generator, kGeneratorKeys, ini);
  ini.WriteInteger(kGenerator, "PwdLength", generator.PwdLength());
  ini.WriteInteger(kGenerator, "PwdMinLength", generator.PwdMinLength());
  ini.WriteInteger(kGenerator, "Seperatorlength", generator.Seperatorlength());
}

std::string DateTimeText(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  // The text takes 19 characters and a terminator. strftime returns the length without the
  // terminator, which gives the string its exact size.
  char text[32];
  return std::string(text, std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &local));
}

void EraseCloudSections(TIniFile& ini) {
  for (std::string_view section : kCloudSections) ini.EraseSection(section);
}

// Erasing first removes keys that the source no longer has, so a token deleted there does not
// survive here. The two must be different objects, or the source would be emptied before it is
// read.
void CopyCloudSections(const TIniFile& from, TIniFile& to) {
  EraseCloudSections(to);
  for (std::string_view section : kCloudSections)
    for (const std::string& key : from.ReadSection(section))
      to.WriteString(section, key, from.ReadString(section, key));
}

}  // namespace pakton
