#pragma once
// Checks the signature appended to a package: is it intact, who signed it, and does the
// signer's chain end in a trusted certificate.

#include <filesystem>
#include <string>
#include <vector>

namespace pakton {

enum class TSignatureState {
  ssNone,          // nothing appended after the kind marker
  ssInvalid,       // appended bytes that are no signature, or the signed bytes changed
  ssUnverifiable,  // a signature, but libcrypto could not be loaded
  ssUntrusted,     // intact, but the signer's chain ends in no trusted certificate
  ssTrusted        // intact and trusted
};

struct TSignatureCheck {
  TSignatureState State = TSignatureState::ssNone;
  std::string Signer;  // the signer certificate's display name, when intact
  std::string Reason;  // why it is not intact
  bool Intact() const { return State == TSignatureState::ssUntrusted || State == TSignatureState::ssTrusted; }
};

struct TTrustSources {
  // Folders of certificates named by their subject hash, as /etc/ssl/certs.
  std::vector<std::filesystem::path> HashedFolders{"/etc/ssl/certs"};
  // Every certificate file in it is trusted (PEM); need not exist.
  std::filesystem::path PublisherFolder;
  const char* Library = "libcrypto.so.3";
  // The machine's trusted publishers folder under the machine-wide settings.
  static TTrustSources System();
};

// Never throws for a damaged or unreadable file: that is ssInvalid.
TSignatureCheck CheckPackageSignature(const std::filesystem::path& package, const TTrustSources& trust);

}  // namespace pakton
