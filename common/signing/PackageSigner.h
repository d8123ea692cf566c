#pragma once
// Signs a package in place: a detached CMS signature (SHA-256) over every byte up to and
// including the kind marker replaces whatever followed the marker. The file is rewritten
// through a temporary file beside it and a rename, so it is never left half signed.

#include <filesystem>
#include <memory>
#include <string>

#include "signing/SignatureBlock.h"

namespace pakton {

struct TSignerIdentity {
  std::filesystem::path Cert;
  std::filesystem::path Key;
  std::filesystem::path Pkcs12;
  std::filesystem::path Chain;
  std::filesystem::path PassFile;

  // A certificate with its key, or one PKCS #12 file instead.
  bool Complete() const { return Pkcs12.empty() ? !Cert.empty() && !Key.empty() : Cert.empty() && Key.empty(); }
};

// The certificate and key of an identity, read once so that a series signs every package
// with them and a wrong identity fails before any package is written.
class TPackageSigner {
public:
  // Throws ESignatureError with a reason (never the pass phrase).
  explicit TPackageSigner(const TSignerIdentity& identity);
  ~TPackageSigner();
  TPackageSigner(const TPackageSigner&) = delete;
  TPackageSigner& operator=(const TPackageSigner&) = delete;

  // Throws ESignatureError; the package is then unchanged.
  void Sign(const std::filesystem::path& package) const;

  struct TKeys;  // libcrypto's objects, kept out of this header

private:
  std::unique_ptr<TKeys> FKeys;
};

// Throws ESignatureError with a reason (never the pass phrase) when signing fails.
void SignPackage(const std::filesystem::path& package, const TSignerIdentity& identity);

}  // namespace pakton
