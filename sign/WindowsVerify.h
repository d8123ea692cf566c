#pragma once
// Windows packages carry Authenticode: osslsigncode checks them against the system's
// certificate bundle, and its report becomes paktonsign's answer.

#include <filesystem>
#include <string>

namespace pakton {

enum class TWindowsVerdict { wvNotSigned, wvInvalid, wvUntrusted, wvTrusted };

struct TWindowsCheck {
  TWindowsVerdict Verdict = TWindowsVerdict::wvNotSigned;
  std::string Signer;  // the signer certificate's common name, when intact
};

// Reads osslsigncode's verify report and exit code.
TWindowsCheck ReadVerifyReport(const std::string& report, int exitCode);

// Runs osslsigncode; throws EPaktonError when it cannot be started.
TWindowsCheck VerifyWindowsPackage(const std::filesystem::path& package);

}  // namespace pakton
