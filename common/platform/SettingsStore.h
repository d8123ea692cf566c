#pragma once
// The two settings stores that stand in for the registry: one per user, in
// $XDG_CONFIG_HOME/Ostrel/VelmoraP4/registry.ini, and one for the machine in the machine
// settings folder, which only root can write. A registry key path ("Software\Ostrel\...")
// is a section, a value a key. The administrator's settings template is a file of its own.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Errors.h"

namespace pakton {

class ESettingsError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

enum class TSettingsRoot { srCurrentUser, srLocalMachine };

class TSettingsStore {
public:
  explicit TSettingsStore(TSettingsRoot root);

  const std::filesystem::path& File() const { return FFile; }

  // Key paths compare without regard to case and to leading or trailing backslashes.
  bool KeyExists(std::string_view key) const;
  std::optional<std::string> ReadString(std::string_view key, std::string_view name) const;
  // Creates the key (and the store's folder) when missing; throws ESettingsError when the
  // store cannot be written.
  void WriteString(std::string_view key, std::string_view name, std::string_view value);
  void DeleteValue(std::string_view key, std::string_view name);

private:
  TSettingsRoot FRoot;
  std::filesystem::path FFile;
};

// The administrator's template: the complete settings file, byte for byte, in
// Admin/Template under the machine settings folder. The folder's existence means that
// administrator protection is on.
class TAdminTemplate {
public:
  static std::filesystem::path Folder();
  static bool ProtectionOn();
  // nullopt when protection is off or the template cannot be read.
  static std::optional<std::string> Read();
  // Turns protection on with these settings; throws ESettingsError (only root may write).
  static void Write(std::string_view settings);
};

}  // namespace pakton
