/*
 * Turns the arguments into one creation run and an exit status. Run sets up the folders, then
 * RunJob parses into FCommand, settles the default theme, loads the named inputs into FLoaded and
 * checks them. The const methods from CreationInputs on only translate these two members into the
 * plain input structures of TCreationRun. Each step relies on what the earlier ones left in the
 * members, so their order matters.
 */
#include "USPakton.h"

#include <exception>
#include <stdexcept>
#include <system_error>

#include "EmbeddedFile.h"
#include "creation/ListOutput.h"
#include "platform/Folders.h"

namespace pakton {

namespace {

constexpr const char* kDataFolderName = "VelmoraSDF4";
constexpr const char* kNoWriteRights =
    "Beenden Sie bitte die Anwendung. Sie benötigen Schreibrechte im Verzeichnis: ";

// Judged by whether the folder is there afterwards, because create_directories also returns false
// for a folder that already existed.
bool MakeFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return std::filesystem::is_directory(folder, error);
}

}  // namespace

TPaktonCommander::TPaktonCommander(TReporter& reporter, std::filesystem::path stub,
                                   std::string_view dummyRtf, std::filesystem::path programFolder)
    : FReporter(reporter),
      FStub(std::move(stub)),
      FDummyRtfBytes(dummyRtf),
      FProgramFolder(std::move(programFolder)) {}

TExitStatus TPaktonCommander::Run(const std::vector<std::string>& args) {
  if (args.empty()) return esAllMade;
  // Looked up in the raw arguments first, so that ShowError is already quiet while folders are
  // prepared and the command is parsed.
  if (HasSilentSwitch(args)) FReporter.SetLogKind(TLogKind::lkSilent);
  // Stands outside the try block, so an exception from here reaches the caller of Run instead of
  // becoming esFailed.
  PrepareFolders();
  try {
    return RunJob(args);
  } catch (const std::exception& error) {
    FReporter.ShowError(error.what());
    return esFailed;
  }
}

void TPaktonCommander::PrepareFolders() {
  // The XDG folders are made when missing, so the program folder (not writable once
  // installed) serves only where the user's configuration folder cannot be made.
  FDataFolder = UserConfigFolder() / kDataFolderName;
  // If neither folder can be made, FDataFolder keeps the user's path, the error names that path
  // and the run goes on.
  if (!MakeFolder(FDataFolder)) {
    const std::filesystem::path fallback = FProgramFolder / kDataFolderName;
    if (MakeFolder(fallback))
      FDataFolder = fallback;
    else
      FReporter.ShowError(kNoWriteRights + FDataFolder.string());
  }

  FThemes = LocateThemeFolders(FProgramFolder);
  std::error_code error;
  if (!std::filesystem::is_directory(FThemes.Shared, error))
    FReporter.ShowAlways(kNoWriteRights + FThemes.Shared.string());
}

TExitStatus TPaktonCommander::RunJob(const std::vector<std::string>& args) {
  TCommandParser parser(FThemes, [this](const std::string& m) { FReporter.ShowError(m); });
  if (!parser.ParseCommandLine(args, FCommand)) return esRejected;
  if (FCommand.Has(swSI)) FReporter.SetLogKind(TLogKind::lkSilent);
  // Has to come before Load, because it fills in the theme and info text paths of the FCommand
  // that Load is given.
  if (!PrepareTheme()) return esFailed;
  TCommandLoader loader(FReporter, FThemes);
  // The checks stop at the first failure. CheckControlScript looks at the template of the loaded
  // theme, so it cannot move ahead of Load.
  if (!loader.Load(FCommand, FLoaded) || !CheckControlScript() || !CheckExtractor()) return esFailed;
  TCreationRun run(FReporter);
  return run.Run(CreationInputs()) ? esAllMade : esFailed;
}

bool TPaktonCommander::PrepareTheme() {
  // The default theme is used only when neither a theme nor a job was named. With a job alone
  // FThemeInForce stays false, and neither the empty info text nor the control script check
  // applies.
  if (!FCommand.Has(swTH) && !FCommand.Has(swJ)) {
    // Where no Standard.tsd has been put in place, the shipped one serves.
    const auto standard = FThemes.StandardTheme();
    try {
      // Caught just below, so a default theme that is absent and one that cannot be read give the
      // same message.
      if (!standard) throw std::runtime_error("no default theme");
      FLoaded.Theme.ReadFromFile(*standard);
      FLoaded.Theme.SetThemeName("Standard");
    } catch (const std::exception&) {
      FReporter.ShowError(
          "Es wurde kein Standardthema festgelegt. Geben Sie eine\n"
          "Themen-Datei als Parameter an, oder legen Sie eine\n"
          "Standarddatei mit dem Themen-Editor fest!");
      return false;
    }
    FCommand.paraTheme = standard->string();
    FThemeInForce = true;
  } else {
    FThemeInForce = FCommand.Has(swTH);
  }
  if (FThemeInForce && !FCommand.Has(swRtf)) {
    // Held in a member so that the temporary file outlives this method: the creation run reads it
    // later through the path in paraRichText.
    FDummyRtf = ExtractEmbeddedFile(FDummyRtfBytes, "SDF");
    FCommand.paraRichText = FDummyRtf->Path().string();
  }
  return true;
}

bool TPaktonCommander::CheckControlScript() {
  // Only the Internet template accepts a control script. The check is skipped for a job without a
  // theme switch, where FLoaded.Theme is not in force.
  if (FThemeInForce && FCommand.ControlScriptGiven && FLoaded.Theme.Template() != tmplInternet) {
    FReporter.ShowError(
        "Sie haben die Adresse eines PHP Kontrollskriptes angegeben, das Thema unterstützt dies "
        "jedoch nicht!");
    return false;
  }
  return true;
}

std::filesystem::path TPaktonCommander::Extractor() const {
  // The Linux stub is built in; the Windows one is the template in the program folder.
  return FCommand.paraOS == TRecipientSystem::rsWindows ? StubTemplate(FProgramFolder, FCommand.paraOS) : FStub;
}

bool TPaktonCommander::CheckExtractor() {
  std::error_code error;
  if (std::filesystem::is_regular_file(Extractor(), error)) return true;
  FReporter.ShowError("Die Vorlage für Pakete an Windows-Empfänger fehlt: " + Extractor().string());
  return false;
}

TCreationInputs TPaktonCommander::CreationInputs() const {
  TCreationInputs inputs;
  inputs.Extractor = Extractor();
  inputs.MessageToEncrypt = JoinLines(FLoaded.EncryptedLines);
  // The job switch decides alone: with a job and a theme both given, the inputs are still those of
  // the job.
  if (InJobMode())
    inputs.Mode = TJobModeInputs{FLoaded.Job, FLoaded.NotToCompress, JobLogoFolder()};
  else
    inputs.Mode = ThemeModeInputs();
  inputs.Passwords = PasswordPlan();
  inputs.Signer = FCommand.paraSign;
  return inputs;
}

std::filesystem::path TPaktonCommander::JobLogoFolder() const {
  const auto& theme = FLoaded.Job.Theme();
  // A job with its own theme gets the folder that FolderOf finds for the bitmap named after that
  // theme; without one the shared folder serves.
  return theme ? FThemes.FolderOf(theme->ThemeName() + ".bmp") : FThemes.Shared;
}

TThemeModeInputs TPaktonCommander::ThemeModeInputs() const {
  TThemeModeInputs inputs;
  inputs.Theme = FLoaded.Theme;
  inputs.Target = FCommand.paraTarget;
  inputs.SourceFiles = FLoaded.SourceList;
  inputs.RichTextFile = FCommand.paraRichText;
  inputs.UserMessage = JoinLines(FLoaded.QuestionLines);
  inputs.WaveFile = FLoaded.WaveFile;
  inputs.StartAfterInstall = FCommand.paraExecute;
  inputs.IsInstaller = FCommand.Has(swII);
  inputs.SavePathInfo = FCommand.Has(swSP);
  inputs.SaveRelPath = FCommand.Has(swREL);
  if (FCommand.Has(swNC)) {
    inputs.FilesNotToCompress = FLoaded.NotToCompress;
    // Set apart from the list itself, so that an empty list given with NC differs from no list at
    // all.
    inputs.UseNotToCompressList = true;
  }
  if (FCommand.Has(swC)) inputs.ArchiveKind = ArchiveKindFromText(FCommand.paraCompression);
  return inputs;
}

TPasswordPlan TPaktonCommander::PasswordPlan() const {
  TPasswordPlan plan;
  // PL makes a series unless PLS or GENS is there too; those two put their passwords into one plan
  // without Series.
  plan.Series = FCommand.Has(swPL) && !FCommand.Has(swPLS) && !FCommand.Has(swGENS);
  plan.AppendListTo = FLoaded.Generator.TargetFile;
  if (plan.Series) {
    plan.Passwords = FLoaded.PasswordList;
    // A single generated password names its package as given.
    plan.Numbered = !(FCommand.Has(swGEN) && plan.Passwords.size() == 1);
    // With PL and GEN, one password gives Numbered false and WriteList true, while three give true
    // for both. PL without GEN is always numbered and writes a list only with PLL.
    plan.WriteList = FCommand.Has(swPLL) || FCommand.Has(swGEN);
  } else {
    // An explicit P comes first. The passwords stored in a job count only when no password switch
    // was given, so the command line overrides the job; in all other cases the loaded list is
    // taken, even if empty.
    if (FCommand.Has(swP))
      plan.Passwords = {FCommand.paraPassword};
    else if (InJobMode() && !FCommand.HasPasswordSwitch())
      plan.Passwords = SplitJobPasswords(FLoaded.Job.Password());
    else
      plan.Passwords = FLoaded.PasswordList;
    plan.WriteList = FCommand.Has(swGENS);
  }
  return plan;
}

}  // namespace pakton
