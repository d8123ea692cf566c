#pragma once
// Throwaway certificates the openssl command makes for a test run, in a folder of its own:
// a CA trusted through sysconf/TrustedPublishers (point PAKTON_SYSCONF_DIR at sysconf),
// a signer it issued (signer.pem, signer.key, signer-locked.key under pass.txt,
// signer.p12), and a self-signed signer nobody trusts (self.pem, self.key).

#include <string>

#include "TestSupport.h"

namespace pakton::test {

inline constexpr const char* kTestPassPhrase = "Geheim-Passphrase-77";

// Empty on success, else the failed step and its output.
std::string MakeTestCertificates(const TTempDir& dir);

// For a test suite: the certificates made at the first call, in a folder kept until the
// program ends, and why making them failed (empty when they were made).
const TTempDir& SharedTestCertificates();
const std::string& SharedTestCertificatesFailure();

}  // namespace pakton::test
