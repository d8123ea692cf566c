#pragma once
// One creation run: the writer filled from already loaded inputs, then one package for all
// passwords or a series of one package per password, each followed by the archive step, and
// at the end the password-list output when one is asked for.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "creation/CreationReporter.h"
#include "creation/WriterAssembly.h"
#include "package/USelfdecryptor.h"
#include "platform/SecretBytes.h"
#include "signing/PackageSigner.h"

namespace pakton {

// How the passwords become packages.
struct TPasswordPlan {
  TSecretStrings Passwords;
  // One package per password (an empty one makes none); otherwise one package that each
  // password opens.
  bool Series = false;
  // Series only: name1.exe, name2.exe, ... instead of the target name itself.
  bool Numbered = true;
  // Series: a ".pll" list of output path, eleven blanks and password per package.
  // Single: a ".pwl" list of the passwords. Either sits next to the target unless
  // AppendListTo names a file to append to.
  bool WriteList = false;
  std::filesystem::path AppendListTo;
};

struct TCreationInputs {
  std::filesystem::path Extractor;  // the stub at the front of every package
  TSecretString MessageToEncrypt;   // RTF text; empty for none
  std::variant<TThemeModeInputs, TJobModeInputs> Mode;
  TPasswordPlan Passwords;
  // Each package is signed with it before its archive step; none: unsigned packages.
  std::optional<TSignerIdentity> Signer;
};

class TCreationRun {
public:
  explicit TCreationRun(TCreationReporter& reporter);
  TCreationRun(const TCreationRun&) = delete;
  TCreationRun& operator=(const TCreationRun&) = delete;

  // True when every package was made. A cancelled package counts as not made, so does one
  // that could not be signed (reported, and removed so no unsigned package takes its
  // name); a writer validation failure (ESelfdecryptorError) passes through to the front end.
  bool Run(const TCreationInputs& inputs);

private:
  void AttachHandlers();
  bool RunSeries(const TPasswordPlan& plan);
  bool MakeSeries(const TPasswordPlan& plan, TSecretStrings& lines);
  bool RunSingle(const TPasswordPlan& plan);
  bool LoadSigner(const std::optional<TSignerIdentity>& identity);
  bool MakePackage(const std::filesystem::path& package);
  bool SignMade(const std::filesystem::path& package);
  void WriteList(const TPasswordPlan& plan, const TSecretStrings& lines, const char* extension);

  TCreationReporter& FReporter;
  TSelfdecryptor sdf;
  TAssembledTarget FTarget;
  std::unique_ptr<TPackageSigner> FSigner;
};

}  // namespace pakton
