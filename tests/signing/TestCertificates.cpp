/*
 * Makes the test certificates by running openssl commands one after the other in a given folder,
 * stopping at the first that fails. The shared set is made once, at the first call of either
 * accessor, and lives until the program ends. A suite should look at the failure text before it
 * uses the folder, which may be half filled.
 */
#include "TestCertificates.h"

#include <filesystem>
#include <vector>

#include "platform/Process.h"

namespace pakton::test {

std::string MakeTestCertificates(const TTempDir& dir) {
  dir.Write("pass.txt", std::string(kTestPassPhrase) + "\n");
  dir.Write("signer.ext", "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=codeSigning\n");
  std::filesystem::create_directories(dir / "sysconf/TrustedPublishers");
  // The order matters: later steps read files that earlier ones wrote, such as ca.key for signing
  // signer.csr and signer.key for the locked copy and the PKCS #12 file.
  const std::vector<std::vector<std::string>> steps = {
      {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days",
       "2", "-subj", "/CN=Pakton Test Root", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
       "keyUsage=critical,keyCertSign"},
      {"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", "signer.key", "-out", "signer.csr", "-subj",
       "/O=Velmora Test/CN=Anna Beispiel"},
      {"openssl", "x509", "-req", "-in", "signer.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
       "-days", "2", "-extfile", "signer.ext", "-out", "signer.pem"},
      {"openssl", "pkey", "-in", "signer.key", "-aes256", "-passout", "file:pass.txt", "-out", "signer-locked.key"},
      {"openssl", "pkcs12", "-export", "-inkey", "signer.key", "-in", "signer.pem", "-certfile", "ca.pem",
       "-passout", "file:pass.txt", "-out", "signer.p12"},
      {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
       "self.key", "-out", "self.pem", "-days", "2", "-subj", "/CN=Selbst Signiert"},
  };
  for (const auto& step : steps) {
    const TProcessResult run = RunProcess(step, {.WorkingDir = dir.Path()});
    // The last argument tells steps with the same subcommand apart; a failed issuing step reads
    // "x509 signer.pem: " and then what openssl printed.
    if (run.ExitCode != 0) return step[1] + " " + step.back() + ": " + run.Err;
  }
  // Just the CA goes into the trusted folder; self.pem stays out, which is what makes it an
  // untrusted signer.
  std::filesystem::copy_file(dir / "ca.pem", dir / "sysconf/TrustedPublishers/ca.pem");
  return {};
}

namespace {

struct TSharedCertificates {
  TTempDir Dir;
  // Must stay below Dir: members are initialised in the order of their declaration, and this call
  // already writes into the folder.
  std::string Failure = MakeTestCertificates(Dir);
};

TSharedCertificates& Shared() {
  static TSharedCertificates certificates;
  return certificates;
}

}  // namespace

const TTempDir& SharedTestCertificates() { return Shared().Dir; }

const std::string& SharedTestCertificatesFailure() { return Shared().Failure; }

}  // namespace pakton::test
