/*
 * Writes and removes the menu entry's files below the two base folders in FFolders. Dolphin,
 * Nautilus and Nemo each get a file of our own, which is replaced or deleted whole. Thunar keeps
 * all actions in one shared file, so there the text is read, changed only at our action's id and
 * written back. File errors caught by the helpers become ERegistrationError, which ends the run at
 * that step; entries already written or removed stay so.
 */
#include "MenuRegistration.h"

#include <cstdlib>
#include <system_error>

#include "MenuFiles.h"
#include "ThunarActions.h"
#include "platform/Files.h"
#include "platform/Folders.h"

namespace pakton {

namespace {

constexpr std::string_view kServiceMenuName = "velmora-pakton.desktop";
constexpr std::string_view kNemoActionName = "velmora-pakton.nemo_action";

std::filesystem::path EnvFolder(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  // An empty variable counts as unset.
  return value && *value ? value : fallback;
}

// Thunar reads the first action file it finds, the user's before the system's; a user's
// first file starts from the system's, so its actions stay in the menu.
std::filesystem::path SystemThunarFile() {
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  std::string_view list = dirs && *dirs ? dirs : "/etc/xdg";
  while (!list.empty()) {
    const size_t colon = list.find(':');
    // With "conf:/opt/xdg" the first round gives the relative "conf/Thunar/uca.xml", which is
    // passed over, and the second tries "/opt/xdg/Thunar/uca.xml". An empty part between two
    // colons is passed over in the same way.
    const std::filesystem::path file = std::filesystem::path(list.substr(0, colon)) / "Thunar" / "uca.xml";
    std::error_code error;
    if (file.is_absolute() && std::filesystem::is_regular_file(file, error)) return file;
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
  }
  return {};
}

void WriteFile(const std::filesystem::path& file, std::string_view text, std::filesystem::perms mode) {
  try {
    std::filesystem::create_directories(file.parent_path());
    ReplaceWholeFile(file, text, static_cast<mode_t>(mode));
    // Set explicitly, so that the file ends with exactly this mode whatever the umask is.
    std::filesystem::permissions(file, mode);
  } catch (const std::exception& error) {
    throw ERegistrationError("Cannot write " + file.string() + ": " + error.what());
  }
}

std::string ReadFile(const std::filesystem::path& file) {
  try {
    return ReadWholeFile(file);
  } catch (const EFileError& error) {
    throw ERegistrationError(error.what());
  }
}

// A file that is already gone is no error, so Unregister can run twice or after a partial
// Register.
void RemoveFile(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::remove(file, error);
  if (error) throw ERegistrationError("Cannot remove " + file.string() + ": " + error.message());
}

constexpr auto kProgramMode = std::filesystem::perms(0755);
constexpr auto kDataMode = std::filesystem::perms(0644);

}  // namespace

TMenuFolders UserMenuFolders() { return {UserDataFolder(), UserConfigFolder(), false}; }

TMenuFolders SystemMenuFolders() {
  return {EnvFolder("PAKTON_SYSTEM_DATA_DIR", "/usr/share"), EnvFolder("PAKTON_SYSTEM_CONFIG_DIR", "/etc/xdg"),
          true};
}

std::filesystem::path TMenuRegistration::DolphinFile() const {
  return FFolders.Data / "kio" / "servicemenus" / kServiceMenuName;
}
std::filesystem::path TMenuRegistration::NautilusFile() const {
  return FFolders.Data / "nautilus" / "scripts" / kMenuEntryName;
}
std::filesystem::path TMenuRegistration::NemoFile() const {
  return FFolders.Data / "nemo" / "actions" / kNemoActionName;
}
std::filesystem::path TMenuRegistration::ThunarFile() const { return FFolders.Config / "Thunar" / "uca.xml"; }

void TMenuRegistration::Register(const std::filesystem::path& program) const {
  // Dolphin shows service menus of a user's own folder only when they may be run.
  WriteFile(DolphinFile(), DolphinServiceMenu(program), kProgramMode);
  if (!FFolders.ForAllUsers) WriteFile(NautilusFile(), NautilusScript(program), kProgramMode);
  WriteFile(NemoFile(), NemoAction(program), kDataMode);
  RegisterThunar(program);
}

void TMenuRegistration::RegisterThunar(const std::filesystem::path& program) const {
  const std::filesystem::path file = ThunarFile();
  std::error_code error;
  std::filesystem::path base = file;
  // Only the reading moves to the system's file; the result is still written to the user's own.
  // For all users the target is itself the system-wide file, so no other base is looked for.
  if (!std::filesystem::exists(file, error) && !FFolders.ForAllUsers) base = SystemThunarFile();
  const std::string text = !base.empty() && std::filesystem::exists(base, error) ? ReadFile(base)
                                                                                  : EmptyThunarActions();
  try {
    // The new text is complete before WriteFile begins, so an EThunarActionsError from building it
    // leaves the file on disk as it was.
    WriteFile(file, WithThunarAction(text, ThunarAction(program), kThunarActionId), kDataMode);
  } catch (const EThunarActionsError& damaged) {
    throw ERegistrationError(file.string() + ": " + damaged.what() + "; left unchanged");
  }
}

void TMenuRegistration::Unregister() const {
  RemoveFile(DolphinFile());
  if (!FFolders.ForAllUsers) RemoveFile(NautilusFile());
  RemoveFile(NemoFile());
  const std::filesystem::path file = ThunarFile();
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return;
  const std::string text = ReadFile(file);
  // Without our action the text comes back equal and the file is not written at all. Otherwise it
  // keeps its present permissions, and it stays in place even if no action is left, since it
  // belongs to Thunar and not to us.
  if (const std::string kept = WithoutThunarAction(text, kThunarActionId); kept != text)
    WriteFile(file, kept, std::filesystem::status(file).permissions());
}

}  // namespace pakton
