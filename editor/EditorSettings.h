#pragma once
// The editor's settings file: an INI file in the per-user data folder, named like the
// program. Only the keys below are read and written; every other line stays as it was.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "documents/UlayoutEx.h"
#include "platform/IniFile.h"

namespace pakton {

inline constexpr const char* kSettingsFileName = "VMPEditor.ini";

class TEditorSettings {
public:
  // Reads file; a missing or unreadable file gives every key its default.
  explicit TEditorSettings(std::filesystem::path file);

  const std::filesystem::path& File() const { return FFile; }

  // Access/Last Used: the start's local time, as "dd.mm.yyyy hh:mm:ss".
  void MarkUsed(std::chrono::system_clock::time_point now);
  // General/FirstStart, true until the first start has run.
  bool FirstStart() const;
  void SetFirstStart(bool value);
  // Themes/LastTheme: the path of the theme last used.
  std::string LastTheme() const;
  void SetLastTheme(const std::string& path);
  // Themes/Color1 and Color2: the colours of the left and right mouse button; nullopt when
  // missing or not a colour. Written in the form they were read in while unchanged.
  std::optional<TColor> LeftColor() const;
  std::optional<TColor> RightColor() const;
  void SetColors(TColor left, TColor right);
  // Settings/StartPopup is not used here; it is kept, and written as false when missing.
  void KeepStartPopup();
  // Translation: the message grid's column widths (0 for a column without a stored width).
  std::vector<int> ColumnWidths(int columns) const;
  void SetColumnWidths(const std::vector<int>& widths);

  // Writes the file through a temporary file and a rename; throws EFileError.
  void Save() const;

private:
  std::filesystem::path FFile;
  TIniFile FIni;
};

}  // namespace pakton
