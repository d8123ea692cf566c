#pragma once
// The one thing the package code needs to know of a Windows program in front of a package:
// where its header names the Authenticode certificate table. A copied stub must not name a
// table that is not there.

#include <cstdint>

#include "platform/Stream.h"

namespace pakton {

// Position of the certificate table's entry (offset and size, 8 bytes) in the optional header;
// 0 when the file is no PE image.
int64_t CertificateEntryOffset(TStream& file);

inline bool IsWindowsImage(TStream& file) { return CertificateEntryOffset(file) != 0; }

}  // namespace pakton
