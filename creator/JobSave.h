#pragma once
// "Jobdatei speichern": the wizard's state taken into a job and the job written. A job that
// holds a password is readable by its owner only.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "creator/PackageCreation.h"
#include "documents/USDFJobEx.h"

namespace pakton {

inline constexpr const char* kJobNamePrompt = "Jobbezeichnung";
inline constexpr const char* kJobNameLabel = "Name(z.B. Verträge 2017)";
inline constexpr const char* kUnnamedJob = "unbenannt";

struct TJobExecuteMark {
  std::string File;
  bool IsInstaller = false;
};

// What the pages hold when the job is saved.
struct TJobSaveInputs {
  std::shared_ptr<TSDFThemeEx> Theme;
  std::vector<std::string> Files;  // the list's captions, in order
  std::string Target;
  TOutputForm Output = TOutputForm::ofExe;
  bool Mail = false;  // sent by mail after making it
  TMailFields MailFields;
  std::string Question;
  std::string WerbeTextFile;                  // the info text's copy for this job
  std::optional<TJobExecuteMark> Execute;     // set when a file is marked
  bool SavePathInfo = false;
  bool RelativePaths = false;
  bool IncludePassword = false;  // "Inklusive Passwort"
  std::string Password;
  std::vector<std::string> PasswordList;
  std::string WaveFile;
  int CloudUpload = 0;
};

// What a job takes of the pages as a creation run sees them; one password is the fields',
// more are the list.
TJobSaveInputs JobSaveInputsOf(const TPackageCreationInputs& pages, bool includePassword);

// An empty answer becomes "unbenannt".
std::string JobNameOf(const std::string& answer);

// Fills the job's fields; a job without a marked file keeps the marking it had.
void FillJob(TSDFJobEx& job, const std::string& name, const TJobSaveInputs& inputs);

// Where the info text of a job saved now is kept: the data folder, the job file's name
// without extension and the time as "yymmddhhnnss".
std::filesystem::path JobInfoTextFile(const std::filesystem::path& userDataFolder,
                                      const std::filesystem::path& jobFile,
                                      std::chrono::system_clock::time_point now);

// Writes the job through a temporary file; with a password the file is mode 0600.
// Throws EFileError.
void WriteJobFile(const TSDFJobEx& job, const std::filesystem::path& file);

}  // namespace pakton
