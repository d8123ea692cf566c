/*
 * Turns the wizard's inputs into a delivered package and reports each stage. Produce has Make
 * write the ".exe" and Deliver sign and convert it. Complete then sends the mail and writes the
 * log entry, using the same result, in which a caller may have put a link and QR picture in
 * between. Run joins both halves. Exceptions end in Produce or Complete, where they become an
 * error text and coFailed, so the callers judge a run by the result alone.
 */
#include "creator/PackageCreation.h"

#include "creation/CreationRun.h"
#include "creation/Outputs.h"
#include "creation/SignerSettings.h"
#include "creator/SignTool.h"
#include "creator/UsageLog.h"
#include "platform/Files.h"
#include "platform/TempFiles.h"

namespace pakton {

namespace {

// Passes everything on and remembers whether a file had to be left out.
class TErrorCounter final : public TCreationReporter {
public:
  explicit TErrorCounter(TCreationReporter& target) : FTarget(target) {}
  void Log(const std::string& line) override { FTarget.Log(line); }
  void FileCounts(int toProcess, int processed) override { FTarget.FileCounts(toProcess, processed); }
  void Progress(int percent) override { FTarget.Progress(percent); }
  // Counts before passing on, so Make can tell a complete package from one that was written
  // although errors were shown.
  void ShowError(const std::string& text) override {
    ++Errors;
    FTarget.ShowError(text);
  }
  void Done() override { FTarget.Done(); }
  bool CancelRequested() const override { return FTarget.CancelRequested(); }

  int Errors = 0;

private:
  TCreationReporter& FTarget;
};

// Deliver tests the same first two conditions with the last one negated, so a package is signed
// here or by the other program, not by both. The viewer form is signed by neither.
bool SignedInProcess(const TPackageCreationInputs& inputs) {
  return inputs.Signing.Sign && inputs.Output != TOutputForm::ofViewer && SignsInProcess(inputs.Signing.Tool);
}

TThemeModeInputs ThemeMode(const TPackageCreationInputs& inputs, const std::filesystem::path& package,
                           const std::filesystem::path& infoText) {
  TThemeModeInputs mode;
  mode.Theme = inputs.Theme;
  // Only the extension is exchanged: "themes/blau.xyz" gives "themes/blau.bmp".
  mode.Theme.SetLogoFile(std::filesystem::path(inputs.ThemeFile).replace_extension(".bmp").string());
  mode.Target = package;
  mode.SourceFiles = inputs.SourceFiles;
  // Only the path is handed over, so the temporary file must outlive the run that uses this mode.
  mode.RichTextFile = infoText.string();
  mode.UserMessage = inputs.Question;
  mode.WaveFile = inputs.WaveFile;
  mode.StartAfterInstall = inputs.StartAfterInstall;
  mode.IsInstaller = inputs.IsInstaller;
  mode.SavePathInfo = inputs.SavePathInfo;
  mode.SaveRelPath = inputs.RelativePaths;
  mode.FilesNotToCompress = inputs.FilesNotToCompress;
  mode.UseNotToCompressList = inputs.UseNotToCompressList;
  return mode;
}

// A relative target is taken from the current directory: "out/paket.zip" gives "<current
// directory>/out/paket.exe". Produce and Log both derive the path here, so the log names the file
// that was made.
std::filesystem::path PackagePath(const TPackageCreationInputs& inputs) {
  return std::filesystem::absolute(inputs.Target).replace_extension(".exe");
}

// Equal paths mean that ConvertOutput left the package as it was. Otherwise the log gets the
// converted file's name, for example "paket.zip".
std::string CompressionText(const std::filesystem::path& package, const std::filesystem::path& output) {
  return output == package ? "Nein" : output.filename().string();
}

}  // namespace

TPackageCreationResult TPackageCreation::Run(const TPackageCreationInputs& inputs) {
  TPackageCreationResult result = Produce(inputs);
  // A package made with errors counts as success too, so it is also mailed and logged.
  if (result.Succeeded()) Complete(inputs, result);
  return result;
}

TPackageCreationResult TPackageCreation::Produce(const TPackageCreationInputs& inputs) {
  TPackageCreationResult result;
  const std::filesystem::path package = PackagePath(inputs);
  try {
    result.Outcome = Make(inputs, package);
    // Output is set only once Deliver has returned. If signing or conversion throws, it stays
    // empty.
    if (result.Succeeded()) result.Output = Deliver(inputs, package);
  } catch (const std::exception& error) {
    FReporter.ShowError(std::string("Fehler: ") + error.what());
    result.Outcome = TCreationOutcome::coFailed;
  }
  return result;
}

// Expects a result that succeeded in Produce. A failure here changes the outcome to coFailed but
// leaves Output set, since the file is already delivered.
void TPackageCreation::Complete(const TPackageCreationInputs& inputs, TPackageCreationResult& result) {
  try {
    if (inputs.Mail) {
      FReporter.Step("Sende E-Mail");
      TMailContent content;
      content.Output = result.Output;
      content.Link = result.Link;
      content.QrFile = result.QrFile;
      content.ViewerForm = inputs.Output == TOutputForm::ofViewer;
      // A missing mail client is only noted in the result: the outcome stays a success and the log
      // entry is still written.
      result.NoMailClient = !SendPackageMail(*inputs.Mail, content);
    }
    Log(inputs, result.Output);
  } catch (const std::exception& error) {
    FReporter.ShowError(std::string("Fehler: ") + error.what());
    result.Outcome = TCreationOutcome::coFailed;
  }
}

// The package through the shared run; the info text lives in a temporary file only as long
// as the writer needs it.
TCreationOutcome TPackageCreation::Make(const TPackageCreationInputs& inputs, const std::filesystem::path& package) {
  TTempFile infoText("sdf");
  WriteWholeFile(infoText.Path(), inputs.InfoTextRtf);
  TCreationInputs run;
  run.Extractor = inputs.Extractor;
  run.MessageToEncrypt = inputs.MessageRtf;
  run.Mode = ThemeMode(inputs, package, infoText.Path());
  run.Passwords.Passwords = inputs.Passwords;
  // The signer must be set before the run starts. For an external tool it stays unset, because
  // that tool needs the finished file.
  if (SignedInProcess(inputs)) run.Signer = SignerFromSettings(true, inputs.Signing.Command);
  TErrorCounter counter(FReporter);
  const bool made = TCreationRun(counter).Run(run);
  // Asked before the run's own answer is looked at, so a run stopped by the user counts as
  // cancelled, not as failed.
  if (FReporter.CancelRequested()) return TCreationOutcome::coCancelled;
  if (!made) return TCreationOutcome::coFailed;
  return counter.Errors > 0 ? TCreationOutcome::coMadeWithErrors : TCreationOutcome::coMade;
}

// Signing by another program and the output form; a failure throws and ends the run.
std::filesystem::path TPackageCreation::Deliver(const TPackageCreationInputs& inputs,
                                                const std::filesystem::path& package) {
  // Signing has to come before ConvertOutput, so that a ZIP or CAB archive holds the signed
  // package.
  if (inputs.Signing.Sign && inputs.Output != TOutputForm::ofViewer && !SignsInProcess(inputs.Signing.Tool)) {
    FReporter.Step("Signiere Pakton Paket");
    try {
      RunSignTool(inputs.Signing.Tool, inputs.Signing.Command, package);
    } catch (const ESignToolError&) {
      // An unsigned or damaged package must not pass for the signed one.
      std::error_code ignored;
      // The overload with an error code does not throw, so a failed removal cannot replace the
      // signing error that is passed on below.
      std::filesystem::remove(package, ignored);
      throw;
    }
  }
  return ConvertOutput(inputs.Output, package);
}

std::filesystem::path TPackageCreation::ConvertOutput(TOutputForm form, const std::filesystem::path& package) {
  if (form == TOutputForm::ofExe) return package;
  FReporter.Step("Komprimiere Pakton Paket");
  if (form == TOutputForm::ofViewer) return ConvertToViewerForm(package);
  const TArchiveKind kind = form == TOutputForm::ofZip ? TArchiveKind::akZip : TArchiveKind::akCab;
  const std::filesystem::path output = ArchivePackage(package, kind);
  // Getting the package's own path back means that there is no archive. Without this check the
  // plain ".exe" would pass for the chosen form.
  if (output == package)
    throw EOutputError(std::string(kind == TArchiveKind::akZip ? "Das ZIP-Archiv" : "Das CAB-Archiv") +
                       " konnte nicht erstellt werden");
  return output;
}

void TPackageCreation::Log(const TPackageCreationInputs& inputs, const std::filesystem::path& output) const {
  if (!inputs.UsageLog) return;
  const std::filesystem::path package = PackagePath(inputs);
  WriteUsageLog(*inputs.UsageLog,
                {std::chrono::system_clock::now(), package.filename().string(),
                 package.parent_path().string() + "/", CompressionText(package, output)},
                inputs.DecimalSeparator);
}

}  // namespace pakton
