// paktonsign: signs a package in place, or says who signed it and whether to trust that.

#include <cstdio>
#include <string>
#include <vector>

#include "signing/AuthenticodeSigner.h"
#include "signing/PackageSigner.h"
#include "SignCommandLine.h"
#include "WindowsVerify.h"
#include "signing/SignatureCheck.h"

namespace {

using namespace pakton;

// Authenticode, through osslsigncode.
int VerifyWindows(const std::filesystem::path& package) {
  // An exception from here, such as osslsigncode failing to start, passes up to main and becomes
  // exit code 1, outside the codes used for verdicts.
  const TWindowsCheck check = VerifyWindowsPackage(package);
  switch (check.Verdict) {
    case TWindowsVerdict::wvNotSigned:
      std::printf("%s: not signed\n", package.c_str());
      return 2;
    case TWindowsVerdict::wvInvalid:
      std::printf("%s: signature invalid (data changed)\n", package.c_str());
      return 3;
    // Both intact verdicts name the signer, so they share the output below and differ only in the
    // chain line and exit code.
    case TWindowsVerdict::wvUntrusted:
    case TWindowsVerdict::wvTrusted:
      break;
  }
  const bool trusted = check.Verdict == TWindowsVerdict::wvTrusted;
  std::printf("%s: signed by %s (Authenticode)\nchain: %s\n", package.c_str(), check.Signer.c_str(),
              trusted ? "trusted" : "not trusted");
  // Scripts rely on these numbers, which kSignUsage documents; change both together.
  return trusted ? 0 : 4;
}

int Verify(const std::filesystem::path& package) {
  {
    // The inner block ends the stream's life before CheckPackageSignature opens the package by its
    // path. Windows images branch off here because their signatures are in another format and need
    // the external tool.
    TFileStream file(package, TFileMode::fmOpenRead);
    if (IsWindowsImage(file)) return VerifyWindows(package);
  }
  const TSignatureCheck check = CheckPackageSignature(package, TTrustSources::System());
  switch (check.State) {
    case TSignatureState::ssNone:
      std::printf("%s: not signed\n", package.c_str());
      return 2;
    case TSignatureState::ssInvalid:
      std::printf("%s: signature invalid (%s)\n", package.c_str(), check.Reason.c_str());
      return 3;
    // Kept apart from an invalid signature: code 5 says nothing about the package, only that no
    // check took place.
    case TSignatureState::ssUnverifiable:
      std::printf("%s: cannot be checked (%s)\n", package.c_str(), check.Reason.c_str());
      return 5;
    case TSignatureState::ssUntrusted:
    case TSignatureState::ssTrusted:
      break;
  }
  // Only these two states reach this point, so anything but ssTrusted means intact with a signer
  // whose chain is not trusted.
  const bool trusted = check.State == TSignatureState::ssTrusted;
  std::printf("%s: signed by %s\nchain: %s\n", package.c_str(), check.Signer.c_str(),
              trusted ? "trusted" : "not trusted");
  return trusted ? 0 : 4;
}

}  // namespace

int main(int argc, char** argv) {
  // Parsing and the work share one try block, so each caught failure ends in the return 1 at the
  // bottom. The usage handler must stand before the general one, which would otherwise take its
  // errors and leave out the usage text.
  try {
    const auto line = TSignCommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.Action) {
      // Help that was asked for goes to stdout with code 0; the same text after a usage error goes
      // to stderr with code 1.
      case TSignAction::saHelp:
        std::fputs(kSignUsage, stdout);
        return 0;
      case TSignAction::saVerify:
        return Verify(line.Package);
      case TSignAction::saSign:
        SignPackage(line.Package, {.Cert = line.Cert, .Key = line.Key, .Pkcs12 = line.Pkcs12,
                                   .Chain = line.Chain, .PassFile = line.PassFile});
        return 0;
    }
  } catch (const EUsageError& error) {
    std::fprintf(stderr, "paktonsign: %s\n\n%s", error.what(), kSignUsage);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "paktonsign: %s\n", error.what());
  }
  return 1;
}
