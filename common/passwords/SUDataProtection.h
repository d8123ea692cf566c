#pragma once
// What password objects need from the operating system's data protection. The platform
// layer implements it (passwords/DataProtection.h) in a library above this one, because it
// uses this library's cipher.

#include <cstdint>
#include <span>
#include <string>

#include "crypto/SUGeneral.h"
#include "platform/Bytes.h"
#include "platform/SecretBytes.h"

namespace pakton {

// Carries the system error code (an errno value) that explains the failure.
class ESUDataProtectionError : public ESUException {
public:
  ESUDataProtectionError(const std::string& message, int code) : ESUException(message), FCode(code) {}
  int Code() const noexcept { return FCode; }

private:
  int FCode;
};

class TSUDataProtection {
public:
  virtual ~TSUDataProtection() = default;
  // shared: any user of this machine may unprotect the result, otherwise only this user.
  virtual TBytes Protect(std::span<const uint8_t> plain, bool shared) const = 0;
  // Fails for damaged data and for data protected under another user's or machine's key.
  virtual TSecretBytes Unprotect(std::span<const uint8_t> blob) const = 0;
};

}  // namespace pakton
