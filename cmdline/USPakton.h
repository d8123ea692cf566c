#pragma once
// paktoncmd from start to end: folders, parsing, loading, writer assembly, then one package
// or a series of packages with their archives and password-list outputs.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CommandLine.h"
#include "GeneratorRequest.h"
#include "Outputs.h"
#include "Reporter.h"
#include "documents/USDFJobEx.h"
#include "documents/USDFThemeEx.h"
#include "package/USelfdecryptor.h"
#include "platform/TempFiles.h"

namespace pakton {

// What the process tells its caller.
enum TExitStatus : int {
  esAllMade = 0,     // every package was made
  esFailed = 1,      // a package failed or was cancelled, or an input could not be loaded
  esRejected = 2,    // the command line or command file was refused
};

class TPaktonCommander {
public:
  // stub: the extractor program written to the front of every package; dummyRtf: the
  // bytes of the empty info text used when a theme is given without one.
  TPaktonCommander(TReporter& reporter, std::filesystem::path stub, std::string_view dummyRtf);

  // args without the program name.
  TExitStatus Run(const std::vector<std::string>& args);

  // The folders of this user and of all users; exposed for the tests.
  const std::filesystem::path& ThemeFolder() const { return FThemeFolder; }

private:
  void PrepareFolders();
  TExitStatus RunJob(const std::vector<std::string>& args);
  bool PrepareTheme();
  bool LoadInputs();
  bool LoadSources();
  bool GeneratePasswordList(int limit);
  bool CheckControlScript();
  void AssembleWriter();
  void AttachHandlers();

  TExitStatus RunSeries();
  TExitStatus RunSingle();
  bool MakePackage(const std::filesystem::path& package);
  void WritePasswordListOutput(const std::vector<std::string>& lines, const char* extension);

  bool InJobMode() const { return FCommand.Has(swJ); }
  bool HasPasswordSwitch() const;

  TReporter& FReporter;
  std::filesystem::path FStub;
  std::string_view FDummyRtfBytes;
  std::optional<TTempFile> FDummyRtf;
  std::filesystem::path FDataFolder;
  std::filesystem::path FThemeFolder;

  TCommand FCommand;
  TGenerator FGenerator;
  TSelfdecryptor sdf;
  TSDFJobEx FJob;
  std::shared_ptr<TSDFThemeEx> FTheme = std::make_shared<TSDFThemeEx>();
  bool FThemeInForce = false;
  std::vector<std::string> FPasswordList;
  std::vector<std::string> FSourceList;
  std::vector<std::string> FQuestionLines;
  std::vector<std::string> FEncryptedLines;
  std::string FNotToCompress;
  std::string FWaveFile;
  TArchiveKind FArchiveKind = TArchiveKind::akNone;
};

}  // namespace pakton
