#pragma once
// One creation run of the wizard: the package written through the shared creation run,
// then its delivery in order (signing, the output form, the mail) and the usage log entry.
// Runs on any thread; everything it tells the window goes through the reporter. The
// inputs are a copy of what the pages held when "Fertigstellen" was pressed. The cloud
// upload talks to the network on the window's thread, so a run with one is made in two
// halves: Produce before the upload, Complete after it.

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "creation/CreationReporter.h"
#include "creator/PackageMail.h"
#include "creator/UsageLogSettings.h"
#include "creator/cloud/CloudRules.h"
#include "documents/USDFThemeEx.h"
#include "platform/SecretBytes.h"

namespace pakton {

// The choice "Kompression / Sonderformat"; the numbers are the radio buttons' order.
enum class TOutputForm { ofExe, ofZip, ofCab, ofViewer };

struct TSigningSettings {
  bool Sign = false;
  std::string Tool;     // empty or paktonsign: signed in-process with the command's identity
  std::string Command;  // the tool's arguments before the package
};

struct TPackageCreationInputs {
  std::filesystem::path Extractor;
  TSDFThemeEx Theme;
  std::filesystem::path ThemeFile;  // its logo is the ".bmp" of that name
  std::filesystem::path Target;     // any extension; the package gets ".exe"
  std::vector<std::string> SourceFiles;
  std::string InfoTextRtf;
  std::string Question;
  std::string WaveFile;
  TSecretString MessageRtf;  // empty for none
  TSecretStrings Passwords;  // the list, or the one password of the fields
  bool SavePathInfo = false;
  bool RelativePaths = false;
  std::string FilesNotToCompress;
  bool UseNotToCompressList = false;
  std::string StartAfterInstall;
  bool IsInstaller = false;
  TOutputForm Output = TOutputForm::ofViewer;
  TSigningSettings Signing;
  TCloudService Cloud = TCloudService::csNone;
  bool SaveQrPicture = false;       // "Cloud QRCode automatisch als Grafik speichern"
  std::optional<TMailFields> Mail;  // set when the package is announced by mail
  std::optional<TUsageLogSettings> UsageLog;
  char DecimalSeparator = ',';      // of the usage log's section names
};

enum class TCreationOutcome { coMade, coMadeWithErrors, coFailed, coCancelled };

struct TPackageCreationResult {
  TCreationOutcome Outcome = TCreationOutcome::coFailed;
  std::filesystem::path Output;  // the file delivered; empty when none is left
  std::string Link;              // the share link of the upload, empty without one
  std::filesystem::path QrFile;  // the saved picture of the link, empty when none
  bool NoMailClient = false;     // the mail could not be handed to a composer
  bool Succeeded() const {
    return Outcome == TCreationOutcome::coMade || Outcome == TCreationOutcome::coMadeWithErrors;
  }
};

// The reporter of a wizard run: the writer's announcements and the steps after it.
class TPackageCreationReporter : public TCreationReporter {
public:
  // A step of the delivery begins ("Signiere Pakton Paket", "Komprimiere Pakton Paket").
  virtual void Step(const std::string& line) = 0;
};

class TPackageCreation {
public:
  explicit TPackageCreation(TPackageCreationReporter& reporter) : FReporter(reporter) {}

  // The whole run, for runs without an upload.
  TPackageCreationResult Run(const TPackageCreationInputs& inputs);
  // The package made, signed and in its output form.
  TPackageCreationResult Produce(const TPackageCreationInputs& inputs);
  // The mail, with the result's link and picture when the upload gave them, and the usage log.
  void Complete(const TPackageCreationInputs& inputs, TPackageCreationResult& result);

private:
  TCreationOutcome Make(const TPackageCreationInputs& inputs, const std::filesystem::path& package);
  std::filesystem::path Deliver(const TPackageCreationInputs& inputs, const std::filesystem::path& package);
  std::filesystem::path ConvertOutput(TOutputForm form, const std::filesystem::path& package);
  void Log(const TPackageCreationInputs& inputs, const std::filesystem::path& output) const;

  TPackageCreationReporter& FReporter;
};

}  // namespace pakton
