#pragma once
// The wizard's state below its window: the folders, the settings file and administrator
// protection, the loaded theme and job, and the files for the list. Start runs the
// program's start-up in its order; the window shows the result and forwards the user's
// changes. Free of Qt, so that the whole start-up is tested without a display.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "creation/StubTemplates.h"
#include "creator/AdminProtection.h"
#include "creator/CreatorFolders.h"
#include "creator/CreatorSettings.h"
#include "creator/JobApply.h"
#include "creator/JobHistory.h"
#include "creator/JobSave.h"
#include "creator/StartupArguments.h"
#include "creator/UsageLogSettings.h"
#include "documents/USDFJobEx.h"
#include "documents/USDFThemeEx.h"
#include "passwords/DataProtection.h"
#include "platform/IniFile.h"

namespace pakton {

enum class TMessageKind { mkInformation, mkWarning, mkError };

struct TCreatorEnvironment {
  std::filesystem::path ProgramFile;    // the running program, stored for the menu entry
  std::filesystem::path ProgramFolder;  // stub template, shipped themes, switch files
  bool IsAdmin = false;
};

class TCreatorSession {
public:
  // A message box for the user; the window shows it.
  std::function<void(const std::string& text, TMessageKind kind)> OnMessage;
  // Start-up met an error it passes over.
  std::function<void()> OnBeep;

  explicit TCreatorSession(TCreatorEnvironment environment);

  // Folders, settings, protection, the first start's themes, the last job or theme, then
  // what the arguments ask for.
  void Start(const TStartupArguments& arguments);
  // The arguments of a later start, handed over while this one runs.
  void TakeArguments(const TStartupArguments& arguments);

  const TCreatorFolders& Folders() const { return FFolders; }
  TCreatorSettings& Settings() { return FSettings; }
  const TCreatorSettings& Settings() const { return FSettings; }
  const std::filesystem::path& SettingsFile() const { return FSettingsFile; }
  // The stub template for the recipients' system.
  std::filesystem::path Extractor(TRecipientSystem system) const;
  // The system of the settings, Linux for an unknown name.
  TRecipientSystem RecipientSystem() const;
  void SetRecipientSystem(TRecipientSystem system);
  const std::filesystem::path& ProgramFile() const { return FEnvironment.ProgramFile; }
  const std::optional<TUsageLogSettings>& UsageLog() const { return FUsageLog; }
  bool Beauty() const { return FBeauty; }

  // Protects the cloud services' tokens for the current user.
  const TSUDataProtection& DataProtection() const { return FDataProtection; }

  bool IsAdmin() const { return FEnvironment.IsAdmin; }
  bool IsProtected() const { return FProtected; }
  TProtectionView Protection() const;
  // The theme the template imposes, when protection and its enforcement are on and the
  // file exists.
  std::optional<std::filesystem::path> ImposedTheme() const;

  bool ThemeLoaded() const { return FThemeLoaded; }
  const std::string& ThemeFile() const { return FThemeFile; }
  const std::shared_ptr<TSDFThemeEx>& Theme() const { return FTheme; }
  // Reads a theme and makes it the current one; a damaged file is reported and changes
  // nothing.
  bool LoadTheme(const std::string& file);

  const std::string& JobFile() const { return FJobFile; }
  const TSDFJobEx& Job() const { return FJob; }
  bool JobLoaded() const { return FJobLoaded; }
  // Reads a job into fresh objects and takes it with its theme and files; a job that does
  // not read completely is reported and changes nothing. The history stays as it is.
  bool LoadJob(const std::filesystem::path& file);
  // "Lade Job": the same, and the path goes into the history.
  bool OpenJob(const std::filesystem::path& file);
  // "Jobdatei speichern": the job filled from the pages with its info text kept beside it,
  // written, made the current job and put into the history. Errors are reported.
  bool SaveJob(const std::filesystem::path& file, const std::string& name, TJobSaveInputs inputs,
               const std::string& infoTextRtf);
  // What the pages show of the loaded job.
  TAppliedJob PlanLoadedJob(const std::string& programVersion) const;
  TJobHistory& History() { return FHistory; }
  const TJobHistory& History() const { return FHistory; }

  // The settings as a ".pks" file; this makes them the template, so protection comes on.
  bool ExportSettings(const std::filesystem::path& file);
  // Settings from a ".pks" file, their theme looked up on this machine; when the template
  // cannot be written the user's settings are put back.
  bool ImportSettings(const std::filesystem::path& file);

  const std::vector<std::string>& Files() const { return FFiles; }
  // Counts the replacements of the list, so that the window takes each new list once.
  unsigned FilesGeneration() const { return FFilesGeneration; }
  // The list is replaced only when the paths hold at least one file.
  void ReplaceFiles(const std::vector<std::string>& paths);

  // Settings page: the central folder applies at once when it exists.
  void SetCentralPath(const std::string& text);
  // The central folder of the settings names no folder, so the default stays in use.
  bool CentralPathMissing() const;
  // Refused with a message while no theme is loaded.
  bool SetEnforceTheme(bool on);
  void ActivateProtection();
  void DeactivateProtection();
  // "OK" of the settings page: an administrator's changes become the template again.
  void ConfirmSettings();
  void ClearCloudTokens();

  // False when the file could not be written.
  bool SaveSettings();
  // At the end of the program, once.
  void SaveAtEnd();

private:
  void PrepareSettings(bool copyThemes);
  void ApplyTemplate();
  void WriteProgramPath() const;
  void LoadStartTheme();
  void TakeJobTheme();
  void TakeImportedTheme();
  void Message(const std::string& text, TMessageKind kind) const;
  bool WriteTemplate(bool report = true);
  void TakeCloudTokensFromFile();
  bool WriteSettingsFile();

  TCreatorEnvironment FEnvironment;
  TCreatorFolders FFolders;
  std::filesystem::path FSettingsFile;
  TIniFile FIni;
  TCreatorSettings FSettings;
  TDataProtector FDataProtection;
  std::optional<TUsageLogSettings> FUsageLog;
  bool FBeauty = false;
  bool FProtected = false;
  std::string FAdminTheme;
  std::string FUsersJobFile, FUsersThemeFile;

  std::shared_ptr<TSDFThemeEx> FTheme = std::make_shared<TSDFThemeEx>();
  std::string FThemeFile;
  bool FThemeLoaded = false;

  TSDFJobEx FJob;
  std::string FJobFile;
  bool FJobLoaded = false;
  TJobHistory FHistory;

  std::vector<std::string> FFiles;
  unsigned FFilesGeneration = 0;
  bool FSaved = false;
};

}  // namespace pakton
