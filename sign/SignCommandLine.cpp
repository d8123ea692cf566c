/*
 * Turns paktonsign's arguments into one TSignCommandLine, or throws EUsageError at the first thing
 * that does not fit. A single pass collects paths and the verify flag, and the combinations are
 * judged only after the loop, so the order of switches does not matter. Action keeps its default
 * of help until a check has passed, which is why an early return means help.
 */
#include "SignCommandLine.h"

#include <map>

namespace pakton {

const char* const kSignUsage =
    "Usage: paktonsign --cert CERT --key KEY [--chain FILE] [--pass-file FILE] PACKAGE\n"
    "       paktonsign --pkcs12 FILE [--chain FILE] [--pass-file FILE] PACKAGE\n"
    "       paktonsign --verify PACKAGE\n"
    "\n"
    "Signs a package in place with a CMS signature (SHA-256) after its end marker; a\n"
    "signature already there is replaced. A package for Windows recipients gets an\n"
    "Authenticode signature instead, made with osslsigncode. --verify names the signer and\n"
    "says whether the signer's chain is trusted (/etc/ssl/certs and the TrustedPublishers\n"
    "folder of the machine settings; osslsigncode's bundle for Windows packages).\n"
    "\n"
    "Exit codes of --verify: 0 trusted, 2 not signed, 3 signature invalid or data changed,\n"
    "4 intact but not trusted, 5 cannot be checked (libcrypto missing); 1 other errors.\n";

TSignCommandLine TSignCommandLine::Parse(const std::vector<std::string>& args) {
  TSignCommandLine line;
  // Each switch that takes a value maps to the field it fills, so one branch serves them all. A
  // repeated switch overwrites the earlier value.
  const std::map<std::string, std::filesystem::path TSignCommandLine::*> withValue{
      {"--cert", &TSignCommandLine::Cert},     {"--key", &TSignCommandLine::Key},
      {"--pkcs12", &TSignCommandLine::Pkcs12}, {"--chain", &TSignCommandLine::Chain},
      {"--pass-file", &TSignCommandLine::PassFile}};
  bool verify = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Stops at once, leaving later arguments unread. As the value of another switch, as in "--cert
    // --help", it is taken as a path instead.
    if (arg == "--help" || arg == "-h") return line;
    if (arg == "--verify") {
      verify = true;
    } else if (const auto option = withValue.find(arg); option != withValue.end()) {
      // Steps onto the value, so the loop does not see it again as a switch or package.
      if (++i == args.size()) throw EUsageError(arg + " needs a value");
      line.*(option->second) = args[i];
    } else if (arg.starts_with("-") || !line.Package.empty()) {
      throw EUsageError("Unexpected argument: " + arg);
    } else {
      line.Package = arg;
    }
  }
  if (line.Package.empty()) throw EUsageError("No package given");
  const bool pemPair = !line.Cert.empty() || !line.Key.empty();
  if (verify) {
    if (pemPair || !line.Pkcs12.empty() || !line.Chain.empty() || !line.PassFile.empty())
      throw EUsageError("--verify takes only the package");
    line.Action = TSignAction::saVerify;
    return line;
  }
  // Equal in two cases: both kinds of key source given (true == true) or neither (false == false).
  // Exactly one passes.
  if (pemPair == !line.Pkcs12.empty()) throw EUsageError("Give either --cert and --key or --pkcs12");
  if (pemPair && (line.Cert.empty() || line.Key.empty())) throw EUsageError("--cert and --key go together");
  line.Action = TSignAction::saSign;
  return line;
}

}  // namespace pakton
