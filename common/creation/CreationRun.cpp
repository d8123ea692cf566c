#include "creation/CreationRun.h"

#include <system_error>

#include "creation/ListOutput.h"
#include "platform/Text.h"

namespace pakton {

namespace {

// Between the output path and the password of a ".pll" line.
constexpr std::string_view kLogGap = "           ";

}  // namespace

TCreationRun::TCreationRun(TCreationReporter& reporter) : FReporter(reporter) {
  sdf.SavePathInfo = false;
  sdf.SaveRelPath = false;
  sdf.UseNotToCompressList = false;
  sdf.IsInstaller = false;
  AttachHandlers();
}

void TCreationRun::AttachHandlers() {
  sdf.OnStartProcessing = [this](TSelfdecryptor&) { FReporter.Progress(0); };
  sdf.OnCurrentAction = [this](TSelfdecryptor&, const std::string& action, bool& cancel) {
    FReporter.Log(action);
    cancel = FReporter.CancelRequested();
  };
  sdf.OnNewFile = [this](TSelfdecryptor&, int toProcess, int processed, const std::string& fileName, bool& cancel) {
    FReporter.FileCounts(toProcess, processed);
    FReporter.Log("Bearbeite: " + std::filesystem::path(fileName).filename().string());
    cancel = FReporter.CancelRequested();
  };
  const auto progress = [this](TSelfdecryptor&, int percent) { FReporter.Progress(percent); };
  sdf.OnFileCompress = progress;
  sdf.OnFileEncrypt = progress;
  sdf.OnCalculatePasswordTable = progress;
  // A file left out of a package must not go unnoticed.
  sdf.OnError = [this](TSelfdecryptor&, const std::string& error) { FReporter.ShowError(error); };
  sdf.OnFileDone = [this](TSelfdecryptor&) { FReporter.Done(); };
}

bool TCreationRun::Run(const TCreationInputs& inputs) {
  sdf.Extractor = inputs.Extractor.string();
  sdf.MessageToEncrypt = inputs.MessageToEncrypt;
  FTarget = std::visit([this](const auto& mode) { return AssembleWriter(sdf, mode); }, inputs.Mode);
  if (!LoadSigner(inputs.Signer)) return false;
  return inputs.Passwords.Series ? RunSeries(inputs.Passwords) : RunSingle(inputs.Passwords);
}

// A certificate or key that cannot be used stops the run before any package is written.
bool TCreationRun::LoadSigner(const std::optional<TSignerIdentity>& identity) {
  FSigner.reset();
  if (!identity) return true;
  try {
    FSigner = std::make_unique<TPackageSigner>(*identity);
  } catch (const ESignatureError& error) {
    FReporter.ShowError(std::string("Fehler beim Signieren: ") + error.what());
    return false;
  }
  return true;
}

// True when the package is in place (and signed when asked), even if a cancel came just
// after it was written.
bool TCreationRun::MakePackage(const std::filesystem::path& package) {
  sdf.TargetFileName = package.filename().string();
  try {
    sdf.ProcessFiles();
  } catch (const EPackageCancelled&) {
    return false;
  }
  return SignMade(package);
}

bool TCreationRun::SignMade(const std::filesystem::path& package) {
  if (!FSigner) return true;
  FReporter.Log("Signiere Pakton Paket");
  try {
    FSigner->Sign(package);
  } catch (const std::exception& error) {
    std::error_code ignored;
    std::filesystem::remove(package, ignored);
    FReporter.ShowError(std::string("Fehler beim Signieren: ") + error.what());
    return false;
  }
  return true;
}

// A generated password must not be lost while its package exists: the list is written for the
// packages made so far also when the series stops at a failure, a cancel or an exception.
bool TCreationRun::RunSeries(const TPasswordPlan& plan) {
  TSecretStrings lines;
  bool allMade = false;
  try {
    allMade = MakeSeries(plan, lines);
  } catch (...) {
    if (plan.WriteList) WriteList(plan, lines, ".pll");
    throw;
  }
  if (plan.WriteList) WriteList(plan, lines, ".pll");
  return allMade;
}

// Stops at the first package not made; lines gets one entry per package made.
bool TCreationRun::MakeSeries(const TPasswordPlan& plan, TSecretStrings& lines) {
  const TSecretStrings& passwords = plan.Passwords;
  for (size_t k = 1; k <= passwords.size(); ++k) {
    const TSecretString& password = passwords[k - 1];
    const std::filesystem::path package =
        plan.Numbered ? NumberedTargetName(FTarget.Target, static_cast<int>(k)) : FTarget.Target;
    FReporter.Log("Paket " + std::to_string(k) + " von " + std::to_string(passwords.size()) +
                  ": " + package.filename().string());
    sdf.PasswordList = {password};
    // An empty line makes no package, by design rather than by failure.
    if (!password.empty() && !MakePackage(package)) return false;
    const std::filesystem::path output = ArchivePackage(package, FTarget.ArchiveKind);
    TSecretString line(output.string());
    (line += kLogGap) += password;
    lines.push_back(std::move(line));
    if (FReporter.CancelRequested()) return false;
    if (!password.empty()) FReporter.Log("Fertig");
  }
  return true;
}

bool TCreationRun::RunSingle(const TPasswordPlan& plan) {
  sdf.PasswordList = plan.Passwords;
  sdf.IsWebControlled = !Trim(sdf.PHPLocation).empty();
  const bool written = MakePackage(FTarget.Target);
  // A package not written left any earlier one of its name, which is not this run's to archive.
  if (written) ArchivePackage(FTarget.Target, FTarget.ArchiveKind);
  const bool made = written && !FReporter.CancelRequested();
  if (plan.WriteList) WriteList(plan, plan.Passwords, ".pwl");
  if (made) FReporter.Log("Fertig");
  return made;
}

void TCreationRun::WriteList(const TPasswordPlan& plan, const TSecretStrings& lines, const char* extension) {
  const bool append = !plan.AppendListTo.empty();
  std::filesystem::path file = plan.AppendListTo;
  if (!append) file = std::filesystem::path(FTarget.Target).replace_extension(extension);
  if (!WriteListLines(std::filesystem::absolute(file), lines, append))
    FReporter.ShowError("Warnung: Die Passwörter passen nicht in Windows-1252; " + file.string() +
                        " wurde als UTF-8 geschrieben.");
}

}  // namespace pakton
