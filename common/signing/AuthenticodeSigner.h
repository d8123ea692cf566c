#pragma once
// Packages for Windows recipients carry an Authenticode signature, which Windows itself checks:
// osslsigncode signs the whole image, and since the package data sits before the certificate
// table, the signature covers it.

#include <filesystem>

#include "platform/Stream.h"

namespace pakton {

struct TSignerIdentity;

// "MZ" and a PE header: a package with the Windows stub in front.
bool IsWindowsImage(TStream& file);

// Signs in place through osslsigncode; any signature already there is replaced. Throws
// ESignatureError with osslsigncode's reason; the package is then unchanged.
void SignWindowsPackage(const std::filesystem::path& package, const TSignerIdentity& identity);

}  // namespace pakton
