#pragma once
// The menu entry as each file manager wants it described: a Dolphin service menu, a
// Nautilus script, a Nemo action and a Thunar action. Each starts program with the selected
// items and shows the entry for files and folders; none is ever a default action.

#include <filesystem>
#include <string>
#include <string_view>

namespace pakton {

inline constexpr std::string_view kMenuEntryName = "Velmora Pakton Paket...";
inline constexpr std::string_view kMenuEntryHint = "Velmora Pakton Paket erstellen";
inline constexpr std::string_view kMenuEntryIcon = "velmora-pakton";
// Marks our action among the user's own in Thunar's action file.
inline constexpr std::string_view kThunarActionId = "velmora-pakton-4";

std::string DolphinServiceMenu(const std::filesystem::path& program);
std::string NautilusScript(const std::filesystem::path& program);
std::string NemoAction(const std::filesystem::path& program);
// One <action> element, indented as Thunar writes its file.
std::string ThunarAction(const std::filesystem::path& program);

// One word for a POSIX shell or GLib's command-line parser.
std::string ShellQuoted(std::string_view word);

}  // namespace pakton
