#pragma once
// Packages for Windows recipients carry an Authenticode signature, which Windows itself checks:
// osslsigncode signs the whole image, and since the package data sits before the certificate
// table, the signature covers it.

#include <filesystem>

#include "package/WindowsImage.h"

namespace pakton {

struct TSignerIdentity;

// Signs in place through osslsigncode; any signature already there is replaced. Throws
// ESignatureError with osslsigncode's reason; the package is then unchanged.
void SignWindowsPackage(const std::filesystem::path& package, const TSignerIdentity& identity);

}  // namespace pakton
