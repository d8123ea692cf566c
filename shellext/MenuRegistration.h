#pragma once
// Puts the menu entry into the places where Dolphin, Nautilus, Nemo and Thunar look for
// it, and takes it out again: for one user (the XDG folders) or for every user of the
// machine. Registering again replaces the entry; other entries are never touched.

#include <filesystem>

#include "platform/Errors.h"

namespace pakton {

class ERegistrationError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

struct TMenuFolders {
  std::filesystem::path Data;    // where the service menu, the script and the action go
  std::filesystem::path Config;  // where Thunar's action file is
  bool ForAllUsers = false;      // Nautilus has no scripts for all users
};

// $XDG_DATA_HOME and $XDG_CONFIG_HOME.
TMenuFolders UserMenuFolders();
// $PAKTON_SYSTEM_DATA_DIR (default /usr/share) and $PAKTON_SYSTEM_CONFIG_DIR (default /etc/xdg).
TMenuFolders SystemMenuFolders();

class TMenuRegistration {
public:
  explicit TMenuRegistration(TMenuFolders folders) : FFolders(std::move(folders)) {}

  // The entries start program. Throws ERegistrationError naming the file that failed.
  void Register(const std::filesystem::path& program) const;
  void Unregister() const;

  std::filesystem::path DolphinFile() const;
  std::filesystem::path NautilusFile() const;
  std::filesystem::path NemoFile() const;
  std::filesystem::path ThunarFile() const;

private:
  void RegisterThunar(const std::filesystem::path& program) const;

  TMenuFolders FFolders;
};

}  // namespace pakton
