#pragma once
// Loading what a parsed command names: password lists (read or generated), sources, the
// job, the theme and the texts, visited in switch order so that the first failure is the
// one reported.

#include <filesystem>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "GeneratorRequest.h"
#include "creation/CreationReporter.h"
#include "creation/ThemeFolders.h"
#include "documents/USDFJobEx.h"
#include "documents/USDFThemeEx.h"
#include "platform/SecretBytes.h"

namespace pakton {

struct TLoadedCommand {
  TSDFThemeEx Theme;  // the default theme until TH names another
  TSDFJobEx Job;
  TGenerator Generator;
  TSecretStrings PasswordList;
  std::vector<std::string> SourceList;
  std::vector<std::string> QuestionLines;
  TSecretStrings EncryptedLines;  // the confidential message
  std::string NotToCompress;  // every mask followed by a blank
  std::string WaveFile;
};

class TCommandLoader {
public:
  // A bare theme name is looked up in the themes folders.
  TCommandLoader(TCreationReporter& reporter, TThemeFolders themes);

  // Reports the first failure and returns false; the installer's start file is checked last.
  bool Load(const TCommand& command, TLoadedCommand& loaded);

private:
  bool LoadSwitch(TSwitch index, const TCommand& command, TLoadedCommand& loaded);
  bool LoadPasswordList(const TCommand& command, TLoadedCommand& loaded);
  bool LoadSources(const TCommand& command, TLoadedCommand& loaded);
  bool LoadJob(const TCommand& command, TLoadedCommand& loaded);
  bool LoadTheme(const TCommand& command, TLoadedCommand& loaded);
  bool LoadLines(const std::string& file, std::vector<std::string>& lines, const char* failure);
  bool LoadSecretLines(const std::string& file, TSecretStrings& lines, const char* failure);
  bool LoadNotToCompress(const TCommand& command, TLoadedCommand& loaded);
  bool GeneratePasswordList(const TCommand& command, int limit, TLoadedCommand& loaded);
  void Generate(const TGenerator& request, int count, TSecretStrings& passwords);
  bool Fail(const std::string& message);

  TCreationReporter& FReporter;
  TThemeFolders FThemes;
};

}  // namespace pakton
