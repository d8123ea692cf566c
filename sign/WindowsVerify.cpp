/*
 * Runs osslsigncode and turns its text report and exit code into a verdict. The text decides first
 * whether there is a signature and whether it is intact; the exit code then only separates trusted
 * from untrusted.
 */
#include "WindowsVerify.h"

#include <chrono>

#include "platform/Process.h"

namespace pakton {

namespace {

// "Subject: /O=Velmora Test/CN=Anna Beispiel" after the first signer: its CN, else the subject.
std::string SignerName(const std::string& report) {
  const size_t signer = report.find("Signer #0:");
  if (signer == std::string::npos) return {};
  const size_t subject = report.find("Subject: ", signer);
  if (subject == std::string::npos) return {};
  const size_t start = subject + 9;
  // On a last line without a break, find gives npos and substr simply stops at the end of the
  // report.
  const std::string line = report.substr(start, report.find('\n', start) - start);
  const size_t cn = line.find("/CN=");
  if (cn == std::string::npos) return line;
  const size_t end = line.find('/', cn + 4);
  // Skips the four characters of "/CN=" and stops at the next "/": "/CN=Anna/C=DE" gives "Anna".
  return line.substr(cn + 4, end == std::string::npos ? std::string::npos : end - cn - 4);
}

}  // namespace

TWindowsCheck ReadVerifyReport(const std::string& report, int exitCode) {
  if (report.find("Signature Index:") == std::string::npos) return {};
  // A failed digest comparison or a report naming no signer counts as invalid, whatever the exit
  // code.
  if (report.find("MISMATCH") != std::string::npos || report.find("Signer #0:") == std::string::npos)
    return {.Verdict = TWindowsVerdict::wvInvalid};
  return {.Verdict = exitCode == 0 ? TWindowsVerdict::wvTrusted : TWindowsVerdict::wvUntrusted,
          .Signer = SignerName(report)};
}

TWindowsCheck VerifyWindowsPackage(const std::filesystem::path& package) {
  const TProcessResult result =
      RunProcess({"osslsigncode", "verify", "-in", package.string()}, {.Timeout = std::chrono::minutes(5)});
  return ReadVerifyReport(result.Out + result.Err, result.ExitCode);
}

}  // namespace pakton
