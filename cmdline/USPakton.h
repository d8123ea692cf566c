#pragma once
// paktoncmd from start to end: folders, parsing, the default theme and info text, loading,
// then the shared creation run fed with what the switches asked for.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CommandLine.h"
#include "CommandLoader.h"
#include "Reporter.h"
#include "creation/CreationRun.h"
#include "creation/ThemeFolders.h"
#include "platform/Folders.h"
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
  // bytes of the empty info text used when a theme is given without one; programFolder:
  // where the shipped themes are.
  TPaktonCommander(TReporter& reporter, std::filesystem::path stub, std::string_view dummyRtf,
                   std::filesystem::path programFolder = ProgramFolder());

  // args without the program name.
  TExitStatus Run(const std::vector<std::string>& args);

  // Where themes are looked up; exposed for the tests.
  const TThemeFolders& ThemeFolders() const { return FThemes; }

private:
  void PrepareFolders();
  TExitStatus RunJob(const std::vector<std::string>& args);
  bool PrepareTheme();
  bool CheckControlScript();
  // The stub for the recipients' system.
  std::filesystem::path Extractor() const;
  bool CheckExtractor();

  TCreationInputs CreationInputs() const;
  TThemeModeInputs ThemeModeInputs() const;
  std::filesystem::path JobLogoFolder() const;
  TPasswordPlan PasswordPlan() const;

  bool InJobMode() const { return FCommand.Has(swJ); }

  TReporter& FReporter;
  std::filesystem::path FStub;
  std::string_view FDummyRtfBytes;
  std::optional<TTempFile> FDummyRtf;
  std::filesystem::path FProgramFolder;
  std::filesystem::path FDataFolder;
  TThemeFolders FThemes;

  TCommand FCommand;
  TLoadedCommand FLoaded;
  bool FThemeInForce = false;
};

}  // namespace pakton
