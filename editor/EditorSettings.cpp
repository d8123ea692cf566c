/*
 * Keeps the editor's state between runs as typed keys over one INI file. The constructor loads the
 * file into FIni, the getters and setters work on that, and Save passes it back to FFile, so a
 * caller ends its changes with Save.
 */
#include "editor/EditorSettings.h"

#include <algorithm>
#include <ctime>

#include "editor/ColorNames.h"

namespace pakton {

namespace {

constexpr const char* kAccess = "Access";
constexpr const char* kGeneral = "General";
constexpr const char* kThemes = "Themes";
constexpr const char* kSettings = "Settings";
constexpr const char* kTranslation = "Translation";

std::string ColumnKey(size_t column) { return "Column" + std::to_string(column); }

}  // namespace

// FFile is declared before FIni and so is initialised first; Load reads the member because the
// parameter has been moved from by then.
TEditorSettings::TEditorSettings(std::filesystem::path file)
    : FFile(std::move(file)), FIni(TIniFile::Load(FFile)) {}

void TEditorSettings::MarkUsed(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // The text takes 19 characters and the closing null, which fits the 32 bytes.
  char text[32];
  std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &local);
  FIni.WriteString(kAccess, "Last Used", text);
}

bool TEditorSettings::FirstStart() const { return FIni.ReadBool(kGeneral, "FirstStart", true); }

void TEditorSettings::SetFirstStart(bool value) { FIni.WriteBool(kGeneral, "FirstStart", value); }

std::string TEditorSettings::LastTheme() const { return FIni.ReadString(kThemes, "LastTheme"); }

void TEditorSettings::SetLastTheme(const std::string& path) { FIni.WriteString(kThemes, "LastTheme", path); }

std::optional<TColor> TEditorSettings::LeftColor() const { return StringToColor(FIni.ReadString(kThemes, "Color1")); }

std::optional<TColor> TEditorSettings::RightColor() const {
  return StringToColor(FIni.ReadString(kThemes, "Color2"));
}

// Each key's old text is read before it is overwritten, so that ColorToStringKeeping can keep its
// form.
void TEditorSettings::SetColors(TColor left, TColor right) {
  FIni.WriteString(kThemes, "Color1", ColorToStringKeeping(left, FIni.ReadString(kThemes, "Color1")));
  FIni.WriteString(kThemes, "Color2", ColorToStringKeeping(right, FIni.ReadString(kThemes, "Color2")));
}

void TEditorSettings::KeepStartPopup() {
  if (!FIni.HasKey(kSettings, "StartPopup")) FIni.WriteBool(kSettings, "StartPopup", false);
}

// columns must not be negative, as the cast would make it a huge count. A stored width of -5 comes
// back as 0.
std::vector<int> TEditorSettings::ColumnWidths(int columns) const {
  std::vector<int> widths;
  for (size_t column = 0; column < static_cast<size_t>(columns); ++column)
    widths.push_back(std::max(0, FIni.ReadInteger(kTranslation, ColumnKey(column), 0)));
  return widths;
}

// Columns beyond the end of widths keep their stored keys.
void TEditorSettings::SetColumnWidths(const std::vector<int>& widths) {
  for (size_t column = 0; column < widths.size(); ++column)
    FIni.WriteInteger(kTranslation, ColumnKey(column), widths[column]);
}

void TEditorSettings::Save() const { FIni.Save(FFile); }

}  // namespace pakton
