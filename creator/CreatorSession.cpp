/*
 * Carries the wizard's state between the settings file, the administrator's template, theme files
 * and job files. Start comes first: it finds the folders and fills FIni and FSettings, on which
 * the later methods build. FIni is the text that gets saved, exported or made the template;
 * FSettings holds the typed values, and WriteSettingsFile copies them into FIni before saving.
 * Themes and jobs are read into fresh objects and replace the current ones only after a complete
 * read. Problems for the user leave through Message.
 */
#include "creator/CreatorSession.h"

#include <set>
#include <system_error>

#include "creation/ShippedThemes.h"
#include "creator/SettingsTransfer.h"
#include "creation/ThemeFolders.h"
#include "creator/cloud/CloudTokens.h"
#include "platform/Files.h"
#include "platform/SettingsStore.h"
#include "platform/Text.h"

namespace pakton {

namespace {

constexpr const char* kWriteRightsMessage =
    "Beenden Sie bitte die Anwendung. Sie benötigen Schreibrechte im Verzeichnis: ";
constexpr const char* kNoThemeMessage = "Sie haben noch kein Thema ausgewählt!";
constexpr const char* kTokensClearedMessage = "Die Kontoinformationen verwendeter Cloud-Dienste wurden gelöscht!";
constexpr const char* kProtectionFailedMessage =
    "Die Vorgabe für alle Nutzer konnte nicht gespeichert werden:\r\n";
constexpr const char* kProgramPathKey = "Software\\Ostrel\\VelmoraP4\\";

// The error_code overload does not throw, so a path that cannot be examined simply counts as no
// file; so does a folder.
bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}  // namespace

TCreatorSession::TCreatorSession(TCreatorEnvironment environment) : FEnvironment(std::move(environment)) {}

std::filesystem::path TCreatorSession::Extractor(TRecipientSystem system) const {
  return StubTemplate(FEnvironment.ProgramFolder, system);
}

TRecipientSystem TCreatorSession::RecipientSystem() const {
  return RecipientSystemNamed(FSettings.RecipientSystem).value_or(TRecipientSystem::rsLinux);
}

void TCreatorSession::SetRecipientSystem(TRecipientSystem system) {
  FSettings.RecipientSystem = system == TRecipientSystem::rsWindows ? "windows" : "linux";
}

void TCreatorSession::Message(const std::string& text, TMessageKind kind) const {
  if (OnMessage) OnMessage(text, kind);
}

// Settings come first because protection and the last job or theme depend on them. If
// PrepareSettings throws, the later steps work with the members it had set by then.
void TCreatorSession::Start(const TStartupArguments& arguments) {
  try {
    PrepareSettings(arguments.CopyThemes);
  } catch (const std::exception&) {
    if (OnBeep) OnBeep();  // start-up goes on with what was set
  }
  WriteProgramPath();
  if (FProtected) {
    // The template's last job and theme are not this user's.
    FJobFile = FUsersJobFile;
    FThemeFile = FUsersThemeFile;
  }
  // A loaded job brings its own theme, so LoadStartTheme runs only without one. If the last job is
  // wanted but gone, only an imposed theme is loaded, because ReadSettings turns LoadLastTheme off
  // whenever LoadLastJob is on.
  if (!(FSettings.LoadLastJob && IsFile(FJobFile) && LoadJob(FJobFile))) {
    // WriteSettingsFile stores FJobFile as the last job, so clearing it here also empties the
    // remembered path at the next save.
    if (!FSettings.LoadLastJob) FJobFile.clear();
    if (FSettings.LoadLastTheme || ImposedTheme()) LoadStartTheme();
  }
  // Comes last so that a job or files named at the start replace what the last job brought.
  TakeArguments(arguments);
}

void TCreatorSession::PrepareSettings(bool copyThemes) {
  FFolders = LocateCreatorFolders(FEnvironment.ProgramFolder);
  for (const auto& folder : FFolders.NotWritable) Message(kWriteRightsMessage + folder.string(), TMessageKind::mkError);
  FUsageLog = ReadUsageLogSettings(FFolders);
  FBeauty = FFolders.FindOptionalFile(kBeautySwitchFile).has_value();

  // The program's extension stays in the name: a program file "wizard.bin" gives "wizard.bin.ini".
  FSettingsFile = FFolders.UserDataPath / (FEnvironment.ProgramFile.filename().string() + ".ini");
  FIni = TIniFile::Load(FSettingsFile);
  const auto now = std::chrono::system_clock::now();
  FIni.WriteString("Access", "Last Used", DateTimeText(now));
  // The user's own paths must be read before ApplyTemplate, which may replace FIni; Start puts
  // them back while protection is on.
  FUsersJobFile = FIni.ReadString("Jobs", "LastJob");
  FUsersThemeFile = FIni.ReadString("Themes", "LastTheme");
  ApplyTemplate();

  FSettings = ReadSettings(FIni, now);
  FJobFile = FSettings.LastJobFile;
  FThemeFile = FSettings.LastThemeFile;
  // Kept apart from FThemeFile, which Start resets to the user's theme; ImposedTheme still needs
  // the template's.
  if (FProtected) FAdminTheme = FSettings.LastThemeFile;
  // Has to precede the history and the theme copy, since both take their location from FFolders.
  FFolders.UseCentralPath(FSettings.CentralPath);
  FHistory = TJobHistory::Load(FFolders.UserDataPath / kJobHistoryFile);
  if (FSettings.FirstStart || copyThemes)
    CopyShippedThemes(FEnvironment.ProgramFolder / kShippedThemesName, FFolders.ThemePath);
  // Cleared in both places: FIni is saved right here without WriteSettings, and a value left true
  // in FSettings would return to the file at the next save.
  FSettings.FirstStart = false;
  FIni.WriteBool("General", "FirstStart", false);
  FIni.Save(FSettingsFile, 0600);
}

// While protection is on, the user starts with the template.
void TCreatorSession::ApplyTemplate() {
  FProtected = IsAdminProtected();
  if (!FProtected) return;
  if (const auto text = ProtectedSettingsText(FIni.Text())) FIni = TIniFile::Parse(*text);
}

void TCreatorSession::WriteProgramPath() const {
  try {
    TSettingsStore(TSettingsRoot::srCurrentUser).WriteString(kProgramPathKey, "Path", FEnvironment.ProgramFile.string());
  } catch (const ESettingsError&) {
    // the menu entry then finds the program beside itself
  }
}

// The file is checked on every call, so a theme that disappears stops being imposed without a
// restart.
std::optional<std::filesystem::path> TCreatorSession::ImposedTheme() const {
  if (!FProtected || !FSettings.EnforceTheme || !IsFile(FAdminTheme)) return std::nullopt;
  return FAdminTheme;
}

// The imposed theme, else the last one, else the standard theme; a last theme that is gone
// gives the standard theme rather than none.
void TCreatorSession::LoadStartTheme() {
  std::filesystem::path file;
  if (const auto imposed = ImposedTheme()) file = *imposed;
  else if (IsFile(FThemeFile)) file = FThemeFile;
  else if (const auto standard = TThemeFolders{FFolders.ThemePath, {}, FEnvironment.ProgramFolder / kShippedThemesName}
                                     .StandardTheme())
    file = *standard;
  // LoadTheme sets the path only on success, so clearing it first keeps a damaged theme from being
  // remembered as the last one.
  FThemeFile.clear();
  if (!file.empty()) LoadTheme(file.string());
}

// Replaces the FTheme pointer instead of changing the theme it points to, so other holders of the
// old theme are unaffected. The job is not told: callers that want the theme in the job call
// FJob.SetTheme themselves.
bool TCreatorSession::LoadTheme(const std::string& file) {
  auto theme = std::make_shared<TSDFThemeEx>();
  try {
    theme->ReadFromFile(file);
  } catch (const EPaktonError& error) {
    Message(error.what(), TMessageKind::mkError);
    return false;
  }
  FTheme = std::move(theme);
  FThemeFile = file;
  FThemeLoaded = true;
  return true;
}

bool TCreatorSession::LoadJob(const std::filesystem::path& file) {
  TSDFJobEx job;
  try {
    job.ReadFromFile(file);
  } catch (const EPaktonError& error) {
    Message(error.what(), TMessageKind::mkError);
    return false;
  }
  // The writer never gets web control from this program.
  job.SetWebControlled(false);
  job.SetPHPLocation({});
  // The job must be in place before TakeJobTheme and ReplaceFiles, which both work from FJob.
  FJob = std::move(job);
  FJobFile = file.string();
  FJobLoaded = true;
  TakeJobTheme();
  // ReplaceFiles leaves the list alone when it finds no files, so without this a job without files
  // would show the previous list. The counter can rise twice: from 3 to 4 for an empty job, to 5
  // for one with files.
  FFiles.clear();
  ++FFilesGeneration;
  ReplaceFiles(FJob.FilesToProcess());
  return true;
}

bool TCreatorSession::OpenJob(const std::filesystem::path& file) {
  if (!LoadJob(file)) return false;
  FHistory.Add(file.string());
  return true;
}

bool TCreatorSession::SaveJob(const std::filesystem::path& file, const std::string& name, TJobSaveInputs inputs,
                              const std::string& infoTextRtf) {
  const auto infoText = JobInfoTextFile(FFolders.UserDataPath, file, std::chrono::system_clock::now());
  // All changes go into a copy, so a failure at any step leaves the current job, its path and the
  // history as they were.
  TSDFJobEx job = FJob;
  try {
    // Written before the job, so that a failure here leaves the job file untouched.
    ReplaceWholeFile(infoText, infoTextRtf, 0600);
    inputs.WerbeTextFile = infoText.string();
    FillJob(job, name, inputs);
    WriteJobFile(job, file);
  } catch (const EPaktonError& error) {
    Message(error.what(), TMessageKind::mkError);
    return false;
  }
  FJob = std::move(job);
  FJobFile = file.string();
  FHistory.Add(FJobFile);
  return true;
}

TAppliedJob TCreatorSession::PlanLoadedJob(const std::string& programVersion) const {
  const TJobApplyContext context{FFolders.ThemePath, ImposedTheme(), [](const std::string& path) { return IsFile(path); },
                                 programVersion};
  return PlanJob(FJob, false, context);
}

// An imposed theme replaces the job's; an invalid job shows no theme.
void TCreatorSession::TakeJobTheme() {
  // An imposed theme that does not load falls through to the job's own theme.
  if (const auto imposed = ImposedTheme(); imposed && LoadTheme(imposed->string())) {
    FJob.SetTheme(FTheme);
    return;
  }
  FThemeLoaded = true;
  FTheme = FJob.Theme();
  // The path is derived from the theme's name without checking that the file exists;
  // SetEnforceTheme makes that check.
  FThemeFile = JobThemeFile(FFolders.ThemePath, FTheme->ThemeName());
}

void TCreatorSession::TakeArguments(const TStartupArguments& arguments) {
  if (arguments.ElevationCommand || arguments.CopyThemes) return;
  // A job file takes precedence: the paths are then not looked at, and the method ends here even
  // if the job is not found.
  if (arguments.JobFile) {
    if (IsFile(*arguments.JobFile)) LoadJob(*arguments.JobFile);
    else Message("Die Jobdatei wurde nicht gefunden: " + arguments.JobFile->string(), TMessageKind::mkError);
    return;
  }
  ReplaceFiles(arguments.Paths);
  if (arguments.SelectionFileToRemove) {
    std::error_code ignored;
    std::filesystem::remove(*arguments.SelectionFileToRemove, ignored);
  }
}

// An empty result leaves both list and counter unchanged, while an identical list still counts as
// a new one.
void TCreatorSession::ReplaceFiles(const std::vector<std::string>& paths) {
  std::vector<std::string> files = ExpandPaths(paths);
  if (files.empty()) return;
  FFiles = std::move(files);
  ++FFilesGeneration;
}

TProtectionView TCreatorSession::Protection() const {
  return ProtectionView(FEnvironment.IsAdmin, FProtected, FSettings.EnforceTheme);
}

void TCreatorSession::SetCentralPath(const std::string& text) {
  FSettings.CentralPath = std::string(Trim(text));
  FFolders.UseCentralPath(FSettings.CentralPath);
}

bool TCreatorSession::CentralPathMissing() const {
  // UseCentralPath was given this same text, so a differing PersonalFolder shows that it was not
  // adopted.
  return !FSettings.CentralPath.empty() && FFolders.PersonalFolder != FSettings.CentralPath;
}

// Returns the value really set, which can differ from the one asked for. A loaded theme is not
// enough: its file must exist too, since ImposedTheme works from a file.
bool TCreatorSession::SetEnforceTheme(bool on) {
  if (on && !(FThemeLoaded && IsFile(FThemeFile))) {
    Message(kNoThemeMessage, TMessageKind::mkError);
    on = false;
  }
  FSettings.EnforceTheme = on;
  return on;
}

// Takes its text from FIni, so callers run SaveSettings first to bring FIni up to date. With
// report false the caller shows its own message instead.
bool TCreatorSession::WriteTemplate(bool report) {
  try {
    // The namespace is needed: inside the class the bare name would find the member function,
    // which takes no text.
    pakton::ActivateProtection(FIni.Text());
  } catch (const EPaktonError& error) {
    if (report) Message(kProtectionFailedMessage + std::string(error.what()), TMessageKind::mkError);
  }
  FProtected = IsAdminProtected();
  return FProtected;
}

void TCreatorSession::ActivateProtection() {
  SaveSettings();
  // Updates the imposed theme at once; otherwise ImposedTheme would keep the path from start-up
  // until the next start.
  if (WriteTemplate()) FAdminTheme = FSettings.LastThemeFile;
}

void TCreatorSession::DeactivateProtection() {
  try {
    pakton::DeactivateProtection();
  } catch (const EPaktonError& error) {
    Message(kProtectionFailedMessage + std::string(error.what()), TMessageKind::mkError);
  }
  // Asked again rather than assumed, so after a failed removal the session still shows the real
  // state.
  FProtected = IsAdminProtected();
}

void TCreatorSession::ConfirmSettings() {
  if (!FProtected || !FEnvironment.IsAdmin) return;
  SaveSettings();
  WriteTemplate();
}

void TCreatorSession::ClearCloudTokens() {
  EraseCloudSections(FIni);
  // Not SaveSettings, which would first copy the tokens still in the file back into FIni and so
  // undo the erasing.
  WriteSettingsFile();
  Message(kTokensClearedMessage, TMessageKind::mkInformation);
}

bool TCreatorSession::SaveSettings() {
  TakeCloudTokensFromFile();
  return WriteSettingsFile();
}

// The uploads write their tokens straight into the file; taking them from there keeps a
// save of the other settings from bringing back an old or erased token. A token still in
// plain form is protected now.
void TCreatorSession::TakeCloudTokensFromFile() {
  std::error_code error;
  // Without a file there is nothing newer, and the cloud sections in FIni stay.
  if (!std::filesystem::exists(FSettingsFile, error)) return;
  CopyCloudSections(TIniFile::Load(FSettingsFile), FIni);
  try {
    TCloudTokenStore(FIni, FDataProtection).ProtectPlainValues();
  } catch (const std::exception&) {
    // without a key of the user's the values stay as they are until the next save
  }
}

// The current job and theme paths live outside FSettings and are copied in here, so every save
// records them. Keys unknown to WriteSettings survive because FIni is updated, not rebuilt.
bool TCreatorSession::WriteSettingsFile() {
  FSettings.LastJobFile = FJobFile;
  FSettings.LastThemeFile = FThemeFile;
  WriteSettings(FSettings, FIni);
  try {
    FIni.Save(FSettingsFile, 0600);
    return true;
  } catch (const EPaktonError&) {
    return false;
  }
}

void TCreatorSession::SaveAtEnd() {
  if (FSaved) return;
  // Set before writing, so a second call does nothing even when the first could not save.
  FSaved = true;
  SaveSettings();
  try {
    FHistory.Save(FFolders.UserDataPath / kJobHistoryFile);
  } catch (const EPaktonError&) {
    // the next start begins with the history it finds
  }
}

bool TCreatorSession::ExportSettings(const std::filesystem::path& file) {
  SaveSettings();
  // The export holds the same FIni text as the template and is written only if protection is on
  // afterwards.
  bool written = WriteTemplate(false);
  if (written) {
    FAdminTheme = FSettings.LastThemeFile;
    try {
      WriteSettingsExport(file, FIni.Text());
    } catch (const EPaktonError&) {
      written = false;
    }
  }
  Message(written ? kExportDoneMessage : kExportFailedMessage,
          written ? TMessageKind::mkInformation : TMessageKind::mkError);
  return written;
}

bool TCreatorSession::ImportSettings(const std::filesystem::path& file) {
  TIniFile imported;
  try {
    imported = ReadSettingsExport(file);
  } catch (const EPaktonError&) {
    Message(kImportFailedMessage, TMessageKind::mkError);
    return false;
  }
  // Copies of what the import changes, taken once the file has proved readable. For the theme the
  // old pointer is enough, because LoadTheme never alters the old object.
  const TIniFile ini = FIni;
  const TCreatorSettings settings = FSettings;
  const TCreatorFolders folders = FFolders;
  const auto theme = FTheme;
  const std::string themeFile = FThemeFile;
  const bool themeLoaded = FThemeLoaded;

  // Keys the imported file lacks get their defaults, not the user's present values.
  FSettings = ReadSettings(imported, std::chrono::system_clock::now());
  // Must precede TakeImportedTheme, which searches the theme folder in FFolders.
  FFolders.UseCentralPath(FSettings.CentralPath);
  TakeImportedTheme();
  SaveSettings();
  if (WriteTemplate(false)) {
    FAdminTheme = FSettings.LastThemeFile;
    Message(kImportDoneMessage, TMessageKind::mkInformation);
    return true;
  }
  FIni = ini;
  FSettings = settings;
  FFolders = folders;
  FTheme = theme;
  FThemeFile = themeFile;
  FThemeLoaded = themeLoaded;
  // TakeImportedTheme may have given the job the imported theme, so the former one is set again.
  FJob.SetTheme(FTheme);
  // The file already holds the imported settings from the first save, so the restored ones must be
  // written over them.
  SaveSettings();
  FProtected = IsAdminProtected();
  Message(kImportFailedMessage, TMessageKind::mkError);
  return false;
}

// The imported theme becomes the current one and the job's.
void TCreatorSession::TakeImportedTheme() {
  // Without a theme, or with one that is missing here, the current theme stays. The save that
  // follows then stores the current path in place of the imported one.
  const auto theme = LocateImportedTheme(FSettings.LastThemeFile, FFolders.ThemePath);
  if (!theme) return;
  if (!theme->Found) {
    Message(MissingThemeMessage(theme->File), TMessageKind::mkWarning);
    return;
  }
  if (LoadTheme(theme->File)) FJob.SetTheme(FTheme);
}

}  // namespace pakton
