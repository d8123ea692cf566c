#pragma once
// What the wizard shows once a job is loaded: the plan below is made from the job alone (and
// from which files exist), so the rules are tested without a window; the pages then show it.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "creator/JobPasswords.h"
#include "creator/PackageCreation.h"
#include "documents/USDFJobEx.h"

namespace pakton {

struct TJobApplyContext {
  std::filesystem::path ThemesFolder;                 // the shared themes folder
  std::optional<std::filesystem::path> ImposedTheme;  // set by administrator protection
  std::function<bool(const std::string& path)> FileExists;
  std::string ProgramVersion;
};

enum class TJobThemeSource { jtImposed, jtJob, jtNone };

struct TAppliedJob {
  TJobThemeSource ThemeSource = TJobThemeSource::jtNone;
  std::string ThemeFile;  // the current theme's path; empty for a damaged job
  std::vector<std::string> Files;    // for the list, in order, without repeats
  std::vector<std::string> Missing;  // the job's files that are gone
  std::string Target;
  std::string FileToExecute;  // empty: the marking and installer box are hidden
  bool IsInstaller = false;
  TOutputForm Output = TOutputForm::ofExe;
  bool Mail = false;
  bool SavePathInfo = false;
  bool RelativePaths = false;
  TJobPasswords Passwords;
  std::string InfoTextFile;  // empty when the job names none that exists
  std::string Question;
  int CloudUpload = 0;       // 0 ("nein") for any value out of range
  std::string WaveFile;
  bool WaveExists = false;   // playing is offered
  std::string Caption;
};

// The path a theme of that name has in the themes folder; empty when the name is no plain
// file name (a folder part, "..", a control character), so a job cannot point elsewhere.
std::string JobThemeFile(const std::filesystem::path& themesFolder, const std::string& themeName);

TOutputForm OutputFormOf(const std::string& compression);
std::string CompressionOf(TOutputForm form);

TAppliedJob PlanJob(const TSDFJobEx& job, bool invalid, const TJobApplyContext& context);

// The message when the job's files are not all there, and the list it offers to show.
inline constexpr const char* kMissingJobFilesQuestion =
    "Einige der Quelldateien des Jobs existieren nicht mehr!\r\nEine Liste der Dateien Anzeigen?";
std::string MissingFilesText(const std::vector<std::string>& missing);

// The page a loaded job leads to by the setting "gehe direkt zu" (0..4): from the current
// page or a start page, one step on when that page is complete. furthest is the index of
// the furthest page the rules allow.
int FastJumpPage(int setting, int furthest, int current, const std::function<bool(int page)>& complete);

}  // namespace pakton
