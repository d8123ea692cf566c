#include "USPakton.h"

#include <cctype>
#include <exception>
#include <system_error>

#include "EmbeddedFile.h"
#include "ListOutput.h"
#include "SourceScan.h"
#include "passwords/PasswordLists.h"
#include "passwords/PasswordText.h"
#include "passwords/SUPasswords.h"
#include "platform/Codepage.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/TextFile.h"

namespace pakton {

namespace {

constexpr const char* kDataFolderName = "VelmoraSDF4";
constexpr const char* kThemeFolderName = "Pakton4Themes";
constexpr const char* kStandardTheme = "Standard.tsd";
constexpr const char* kNoWriteRights =
    "Beenden Sie bitte die Anwendung. Sie benötigen Schreibrechte im Verzeichnis: ";
constexpr int kGensLimit = 1000;
const std::string kLogGap(11, ' ');

std::filesystem::path ProgramFolder() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

bool MakeFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return std::filesystem::is_directory(folder, error);
}

bool HasExtension(const std::string& file, std::initializer_list<const char*> extensions) {
  std::string extension = std::filesystem::path(file).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* wanted : extensions)
    if (extension == wanted) return true;
  return false;
}

}  // namespace

TPaktonCommander::TPaktonCommander(TReporter& reporter, std::filesystem::path stub,
                                   std::string_view dummyRtf)
    : FReporter(reporter), FStub(std::move(stub)), FDummyRtfBytes(dummyRtf) {
  sdf.SavePathInfo = false;
  sdf.SaveRelPath = false;
  sdf.UseNotToCompressList = false;
  sdf.IsInstaller = false;
  AttachHandlers();
}

void TPaktonCommander::AttachHandlers() {
  // The same handlers serve both modes: the reporter knows what silent mode shows, and
  // Ctrl-C must cancel in either.
  sdf.OnStartProcessing = [this](TSelfdecryptor&) { FReporter.Progress(0); };
  sdf.OnCurrentAction = [this](TSelfdecryptor&, const std::string& action, bool& cancel) {
    FReporter.Log(action);
    cancel = TCancelRequest::Requested();
  };
  sdf.OnNewFile = [this](TSelfdecryptor&, int, int, const std::string& fileName, bool& cancel) {
    FReporter.Log("Bearbeite: " + std::filesystem::path(fileName).filename().string());
    cancel = TCancelRequest::Requested();
  };
  const auto progress = [this](TSelfdecryptor&, int percent) { FReporter.Progress(percent); };
  sdf.OnFileCompress = progress;
  sdf.OnFileEncrypt = progress;
  sdf.OnCalculatePasswordTable = progress;
  // A file left out of a package must not go unnoticed on a terminal.
  sdf.OnError = [this](TSelfdecryptor&, const std::string& error) { FReporter.ShowError(error); };
  sdf.OnFileDone = [this](TSelfdecryptor&) { FReporter.HideProgress(); };
}

TExitStatus TPaktonCommander::Run(const std::vector<std::string>& args) {
  if (args.empty()) return esAllMade;
  if (HasSilentSwitch(args)) FReporter.SetLogKind(TLogKind::lkSilent);
  PrepareFolders();
  try {
    return RunJob(args);
  } catch (const std::exception& error) {
    FReporter.ShowError(error.what());
    return esFailed;
  }
}

void TPaktonCommander::PrepareFolders() {
  const std::filesystem::path appData = UserConfigFolder();
  std::error_code error;
  FDataFolder = (std::filesystem::is_directory(appData, error) ? appData : ProgramFolder()) /
                kDataFolderName;
  if (!MakeFolder(FDataFolder)) FReporter.ShowError(kNoWriteRights + FDataFolder.string());

  FThemeFolder = SharedDataFolder(kThemeFolderName);
  if (!MakeFolder(FThemeFolder)) {
    const std::filesystem::path fallback = ProgramFolder() / kThemeFolderName;
    if (MakeFolder(fallback))
      FThemeFolder = fallback;
    else
      FReporter.ShowAlways(kNoWriteRights + FThemeFolder.string());
  }
}

TExitStatus TPaktonCommander::RunJob(const std::vector<std::string>& args) {
  TCommandParser parser(FThemeFolder, [this](const std::string& m) { FReporter.ShowError(m); });
  if (!parser.ParseCommandLine(args, FCommand)) return esRejected;
  if (FCommand.Has(swSI)) FReporter.SetLogKind(TLogKind::lkSilent);
  if (!PrepareTheme() || !LoadInputs() || !CheckControlScript()) return esFailed;
  AssembleWriter();
  const bool series = FCommand.Has(swPL) && !FCommand.Has(swPLS) && !FCommand.Has(swGENS);
  return series ? RunSeries() : RunSingle();
}

bool TPaktonCommander::HasPasswordSwitch() const {
  return FCommand.Has(swP) || FCommand.Has(swPL);
}

bool TPaktonCommander::PrepareTheme() {
  if (!FCommand.Has(swTH) && !FCommand.Has(swJ)) {
    try {
      FTheme->ReadFromFile(FThemeFolder / kStandardTheme);
      FTheme->SetThemeName("Standard");
    } catch (const std::exception&) {
      FReporter.ShowError(
          "Es wurde kein Standardthema festgelegt. Geben Sie eine\n"
          "Themen-Datei als Parameter an, oder legen Sie eine\n"
          "Standarddatei mit dem Themen-Editor fest!");
      return false;
    }
    FCommand.paraTheme = (FThemeFolder / kStandardTheme).string();
    FThemeInForce = true;
  } else {
    FThemeInForce = FCommand.Has(swTH);
  }
  if (FThemeInForce && !FCommand.Has(swRtf)) {
    FDummyRtf = ExtractEmbeddedFile(FDummyRtfBytes, "SDF");
    FCommand.paraRichText = FDummyRtf->Path().string();
  }
  return true;
}

bool TPaktonCommander::LoadInputs() {
  const auto fail = [this](const std::string& message) {
    FReporter.ShowError(message);
    return false;
  };
  for (int index = 0; index <= swWAV; ++index) {
    if (!FCommand.bParams[index]) continue;
    switch (index) {
      case swPL:
        if (FCommand.Has(swGEN) || FCommand.Has(swGENS)) break;
        try {
          FPasswordList = ReadListLines(FCommand.paraPasswordList);
        } catch (const std::exception&) {
          return fail("Fehler beim Laden der Passwortliste");
        }
        break;
      case swS:
      case swSR:
      case swSL:
      case swSLR:
        if (!LoadSources()) return false;
        break;
      case swJ:
        try {
          FJob.ReadFromFile(FCommand.paraJob);
        } catch (const std::exception&) {
          return fail("Jobdatei nicht gültig!");
        }
        if (FJob.Password().empty() && !HasPasswordSwitch())
          return fail("Jobdatei enthält kein Passwort!");
        break;
      case swTH:
        try {
          const std::filesystem::path given = FCommand.paraTheme;
          std::error_code error;
          const auto file = std::filesystem::is_regular_file(given, error) ? given : FThemeFolder / given;
          FTheme->ReadFromFile(file);
          FTheme->SetThemeName(file.stem().string());
        } catch (const std::exception&) {
          return fail("Fehler beim Lesen der Themen-Datei!");
        }
        break;
      case swTxt:
        try {
          FQuestionLines = ReadListLines(FCommand.paraMessage);
        } catch (const std::exception&) {
          return fail("Fehler beim Lesen der Nachrichtendatei!");
        }
        break;
      case swNC:
        try {
          FNotToCompress.clear();
          for (const std::string& line : ReadListLines(FCommand.paraNoCompression))
            FNotToCompress.append(line).append(" ");
        } catch (const std::exception&) {
          return fail("Fehler beim Lesen der Nicht-Komprimieren-Liste!");
        }
        break;
      case swGEN:
        if (!GeneratePasswordList(-1)) return false;
        break;
      case swERTF:
        try {
          FEncryptedLines = ReadListLines(FCommand.paraERTF);
        } catch (const std::exception&) {
          return fail("Fehler beim Lesen der zu verschlüsselnden Nachrichtendatei!");
        }
        break;
      case swGENS:
        if (!GeneratePasswordList(kGensLimit)) return false;
        break;
      case swWAV:
        FWaveFile = FCommand.paraWAV;
        break;
      default:  // the control-script address is checked, never stored
        break;
    }
  }
  if (FCommand.Has(swII) && !HasExtension(FCommand.paraExecute, {".exe", ".com", ".bat"}))
    return fail("Option Installer ist ausgewählt, die gewählte Datei ist aber nicht\nausführbar!");
  return true;
}

bool TPaktonCommander::LoadSources() {
  // S/SR and SL/SLR may both be given; each loading starts the list anew.
  FSourceList.clear();
  const bool listFile = FCommand.Has(swSL) || FCommand.Has(swSLR);
  const bool recursive = listFile ? FCommand.Has(swSLR) : FCommand.Has(swSR);
  if (listFile) {
    std::vector<std::string> lines;
    try {
      lines = ReadListLines(FCommand.paraSourceliste);
    } catch (const std::exception&) {
      FReporter.ShowError("Fehler beim Laden der Quelldateiliste");
      return false;
    }
    for (const std::string& line : lines) AddSourcePiece(line, recursive, FSourceList);
  } else {
    std::string_view pieces = FCommand.paraSource;
    while (!pieces.empty()) {
      const size_t semicolon = pieces.find(';');
      AddSourcePiece(pieces.substr(0, semicolon), recursive, FSourceList);
      pieces.remove_prefix(semicolon == std::string_view::npos ? pieces.size() : semicolon + 1);
    }
  }
  if (FSourceList.empty()) {
    FReporter.ShowError("Fehler Quellliste leer!");
    return false;
  }
  return true;
}

bool TPaktonCommander::GeneratePasswordList(int limit) {
  FGenerator = ParseGeneratorRequest(FCommand.paraPasswordList);
  try {
    FPasswordList.clear();
    FReporter.Log("Generiere Passwortliste");
    TSUPasswordGenerator generator;
    const std::string custom(TrimBlanks(FGenerator.UseDefinedSigns));
    const bool useCustom = FGenerator.bUserDefined && !custom.empty();
    generator.SetUseCustomChars(useCustom);
    generator.SetCustomChars(useCustom ? FGenerator.UseDefinedSigns : std::string());
    generator.SetUseUpperCase(FGenerator.bBigLetters && !useCustom);
    generator.SetUseLowerCase(FGenerator.bSmallLetters && !useCustom);
    generator.SetUseDigits(FGenerator.bNumbers && !useCustom);
    generator.SetUseSymbols(FGenerator.bSpecialChars && !useCustom);
    const int count = limit >= 0 && limit < FGenerator.Anzahl ? limit : FGenerator.Anzahl;
    for (int k = 1; k <= count; ++k) {
      FReporter.Log("Generiere Passwort " + std::to_string(k));
      std::string password = generator.Generate(FGenerator.Laenge);
      if (FGenerator.seperator) {
        if (FGenerator.SepAfter < 1) throw EPaktonError("Trennzeichen nach 0 Zeichen");
        password = GroupWithSeparator(password, std::string(1, *FGenerator.seperator),
                                      FGenerator.SepAfter);
      }
      FPasswordList.push_back(std::move(password));
      FReporter.Progress(100 * k / count);
    }
    FReporter.HideProgress();
  } catch (const std::exception& error) {
    FReporter.HideProgress();
    FReporter.ShowError(limit < 0 ? std::string("Fehler beim Generieren der Passwortliste")
                                  : "Fehler beim Generieren der Passwortliste" +
                                        std::string(error.what()));
    return false;
  }
  return true;
}

bool TPaktonCommander::CheckControlScript() {
  if (FThemeInForce && FCommand.ControlScriptGiven && FTheme->Template() != tmplInternet) {
    FReporter.ShowError(
        "Sie haben die Adresse eines PHP Kontrollskriptes angegeben, das Thema unterstützt dies "
        "jedoch nicht!");
    return false;
  }
  return true;
}

void TPaktonCommander::AssembleWriter() {
  sdf.Extractor = FStub.string();
  sdf.MessageToEncrypt = JoinLines(FEncryptedLines);
  sdf.PHPLocation.clear();
  if (InJobMode()) {
    const std::filesystem::path target = std::filesystem::absolute(FJob.TargetFile());
    FCommand.paraTarget = target.string();
    sdf.SourceFiles = FJob.FilesToProcess();
    sdf.RichTextFile = FJob.WerbeTextFile();
    sdf.UserMessage = FJob.UserMessage();
    sdf.WaveFile = FJob.WaveFile();
    sdf.StartAfterInstall = FJob.FileToExecute();
    sdf.IsInstaller = FJob.IsInstaller();
    sdf.SavePathInfo = FJob.SavePathInfo();
    sdf.SaveRelPath = FJob.SaveRelPath();
    sdf.FilesNotToCompress = FNotToCompress;
    sdf.UseNotToCompressList = !FNotToCompress.empty();
    const TSDFThemeEx& theme = *FJob.Theme();
    sdf.LogoFile = (FThemeFolder / (theme.ThemeName() + ".bmp")).string();
    sdf.URL = theme.Url();
    sdf.URLText = theme.UrlText();
    sdf.SDFLayout = theme.Layout();
    FArchiveKind = ArchiveKindFromText(FJob.Compression());
  } else {
    sdf.SourceFiles = FSourceList;
    sdf.RichTextFile = FCommand.paraRichText;
    sdf.UserMessage = JoinLines(FQuestionLines);
    sdf.WaveFile = FWaveFile;
    sdf.StartAfterInstall = FCommand.paraExecute;
    sdf.IsInstaller = FCommand.Has(swII);
    sdf.SavePathInfo = FCommand.Has(swSP);
    sdf.SaveRelPath = FCommand.Has(swREL);
    if (FCommand.Has(swNC)) {
      sdf.FilesNotToCompress = FNotToCompress;
      sdf.UseNotToCompressList = true;
    }
    sdf.LogoFile = FTheme->LogoFile();
    sdf.URL = FTheme->Url();
    sdf.URLText = FTheme->UrlText();
    sdf.SDFLayout = FTheme->Layout();
    FArchiveKind = FCommand.Has(swC) ? ArchiveKindFromText(FCommand.paraCompression)
                                     : TArchiveKind::akNone;
  }
  const std::filesystem::path target = FCommand.paraTarget;
  sdf.TargetPath = target.parent_path().string();
  sdf.TargetFileName = target.filename().string();
}

bool TPaktonCommander::MakePackage(const std::filesystem::path& package) {
  sdf.TargetFileName = package.filename().string();
  sdf.ProcessFiles();
  std::error_code error;
  return !TCancelRequest::Requested() && std::filesystem::is_regular_file(package, error);
}

TExitStatus TPaktonCommander::RunSeries() {
  const std::filesystem::path target = FCommand.paraTarget;
  const bool numbered = !(FCommand.Has(swGEN) && FPasswordList.size() == 1);
  const bool writesList = FCommand.Has(swPLL) || FCommand.Has(swGEN);
  std::vector<std::string> lines;
  bool allMade = true;
  for (size_t k = 1; k <= FPasswordList.size(); ++k) {
    const std::string& password = FPasswordList[k - 1];
    const std::filesystem::path package =
        numbered ? NumberedTargetName(target, static_cast<int>(k)) : target;
    FReporter.Log("Paket " + std::to_string(k) + " von " + std::to_string(FPasswordList.size()) +
                  ": " + package.filename().string());
    sdf.PasswordList = {password};
    // An empty line makes no package, by design rather than by failure.
    const bool made = password.empty() || MakePackage(package);
    allMade = allMade && made;
    const std::filesystem::path output = ArchivePackage(package, FArchiveKind);
    if (writesList) lines.push_back(output.string() + kLogGap + password);
    if (!password.empty() && made) FReporter.Log("Fertig");
  }
  if (writesList) WritePasswordListOutput(lines, ".pll");
  return allMade ? esAllMade : esFailed;
}

TExitStatus TPaktonCommander::RunSingle() {
  if (FCommand.Has(swP))
    FPasswordList = {FCommand.paraPassword};
  else if (InJobMode() && !HasPasswordSwitch())
    FPasswordList = SplitJobPasswords(FJob.Password());
  sdf.PasswordList = FPasswordList;
  sdf.IsWebControlled = !TrimBlanks(sdf.PHPLocation).empty();
  const std::filesystem::path package = FCommand.paraTarget;
  const bool made = MakePackage(package);
  ArchivePackage(package, FArchiveKind);
  if (FCommand.Has(swGENS)) WritePasswordListOutput(FPasswordList, ".pwl");
  if (made) FReporter.Log("Fertig");
  return made ? esAllMade : esFailed;
}

void TPaktonCommander::WritePasswordListOutput(const std::vector<std::string>& lines,
                                               const char* extension) {
  const bool append = !FGenerator.TargetFile.empty();
  std::filesystem::path file = FGenerator.TargetFile;
  if (!append) file = std::filesystem::path(FCommand.paraTarget).replace_extension(extension);
  if (!WriteListLines(std::filesystem::absolute(file), lines, append))
    FReporter.ShowError("Warnung: Die Passwörter passen nicht in Windows-1252; " + file.string() +
                        " wurde als UTF-8 geschrieben.");
}

}  // namespace pakton
