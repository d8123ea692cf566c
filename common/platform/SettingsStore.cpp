/*
 * Keeps settings as ini sections and keys, and the administrator's template as one whole file
 * beside the machine store. Each store call loads the ini file afresh and a change saves it whole,
 * so no contents are held between calls. File errors from saving leave as ESettingsError. The
 * template's folder doubles as the switch that ProtectionOn looks at.
 */
#include "platform/SettingsStore.h"

#include <system_error>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Text.h"

namespace pakton {

namespace {

// Turns a key path into a section name: "\Software\Ostrel\" becomes "Software\Ostrel", and a key
// of backslashes alone becomes empty. Backslashes inside the path stay.
std::string KeySection(std::string_view key) {
  while (key.starts_with('\\')) key.remove_prefix(1);
  while (key.ends_with('\\')) key.remove_suffix(1);
  return std::string(key);
}

void MakeFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw ESettingsError("Cannot create " + folder.string() + ": " + error.message());
}

}  // namespace

TSettingsStore::TSettingsStore(TSettingsRoot root)
    : FRoot(root),
      FFile(root == TSettingsRoot::srCurrentUser ? UserConfigFolder() / "Ostrel" / "VelmoraP4" / "registry.ini"
                                                  : MachineSettingsFolder() / "registry.ini") {}

bool TSettingsStore::KeyExists(std::string_view key) const {
  return TIniFile::Load(FFile).SectionExists(KeySection(key));
}

std::optional<std::string> TSettingsStore::ReadString(std::string_view key, std::string_view name) const {
  const TIniFile ini = TIniFile::Load(FFile);
  // Asked first so that an absent value comes back as nullopt and not as some string.
  if (!ini.HasKey(KeySection(key), name)) return std::nullopt;
  return ini.ReadString(KeySection(key), name);
}

void TSettingsStore::WriteString(std::string_view key, std::string_view name, std::string_view value) {
  // The folder has to exist before Save below can put the file there.
  MakeFolder(FFile.parent_path());
  TIniFile ini = TIniFile::Load(FFile);
  ini.WriteString(KeySection(key), name, value);
  try {
    // A user's settings are that user's alone; the machine's are for every user to read.
    ini.Save(FFile, FRoot == TSettingsRoot::srCurrentUser ? 0600 : 0644);
  } catch (const EFileError& error) {
    throw ESettingsError(error.what());
  }
}

void TSettingsStore::DeleteValue(std::string_view key, std::string_view name) {
  TIniFile ini = TIniFile::Load(FFile);
  // Nothing to delete means no save, so the file stays untouched.
  if (!ini.HasKey(KeySection(key), name)) return;
  ini.DeleteKey(KeySection(key), name);
  try {
    ini.Save(FFile);
  } catch (const EFileError& error) {
    throw ESettingsError(error.what());
  }
}

std::filesystem::path TAdminTemplate::Folder() { return MachineSettingsFolder() / "Admin"; }

bool TAdminTemplate::ProtectionOn() {
  std::error_code error;
  // With the error_code form a folder that cannot be examined counts as protection off instead of
  // throwing.
  return std::filesystem::is_directory(Folder(), error);
}

std::optional<std::string> TAdminTemplate::Read() {
  if (!ProtectionOn()) return std::nullopt;
  try {
    return ReadWholeFile(Folder() / "Template");
  } catch (const EFileError&) {
    return std::nullopt;
  }
}

void TAdminTemplate::Write(std::string_view settings) {
  // Creating the folder already makes ProtectionOn true, before the template itself is written.
  MakeFolder(Folder());
  try {
    ReplaceWholeFile(Folder() / "Template", settings, 0644);
  } catch (const EFileError& error) {
    throw ESettingsError(error.what());
  }
}

}  // namespace pakton
