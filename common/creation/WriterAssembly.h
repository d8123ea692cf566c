#pragma once
// Filling the package writer from loaded inputs. In theme mode the theme gives the look and
// every other part is given on its own; in job mode the job gives everything. Passwords and
// package names are set per package by the run, not here.

#include <filesystem>
#include <string>
#include <vector>

#include "creation/Outputs.h"
#include "documents/USDFJobEx.h"
#include "documents/USDFThemeEx.h"
#include "package/USelfdecryptor.h"

namespace pakton {

struct TThemeModeInputs {
  TSDFThemeEx Theme;            // logo, address and layout
  std::filesystem::path Target;  // the package, absolute
  std::vector<std::string> SourceFiles;
  std::string RichTextFile;
  std::string UserMessage;  // the question, lines ended by CR LF
  std::string WaveFile;
  std::string StartAfterInstall;
  bool IsInstaller = false;
  bool SavePathInfo = false;
  bool SaveRelPath = false;
  std::string FilesNotToCompress;  // masks separated by blanks
  bool UseNotToCompressList = false;
  TArchiveKind ArchiveKind = TArchiveKind::akNone;
};

struct TJobModeInputs {
  TSDFJobEx Job;
  // Masks from outside the job; the list is used when this is not empty.
  std::string FilesNotToCompress;
  // A job names its theme; the theme's logo is looked up here by that name.
  std::filesystem::path ThemeFolder;
};

// What the run needs to know besides the writer's properties.
struct TAssembledTarget {
  std::filesystem::path Target;  // the package of a single run, the pattern of a series
  TArchiveKind ArchiveKind = TArchiveKind::akNone;
};

// Both set every writer property except the passwords, the extractor and the confidential
// message, which the run sets for both modes alike.
TAssembledTarget AssembleWriter(TSelfdecryptor& writer, const TThemeModeInputs& inputs);
TAssembledTarget AssembleWriter(TSelfdecryptor& writer, const TJobModeInputs& inputs);

// An installer package starts its start file after extraction, so that file must be a
// program: ".exe", ".com", ".bat", ".sh", ".run" or ".AppImage" in any case, or a file that
// starts as an ELF executable or with "#!".
bool IsInstallerStartFile(const std::filesystem::path& file);

}  // namespace pakton
