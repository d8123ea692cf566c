#pragma once
// Data protection for values a program stores for later (saved passwords, cloud tokens):
// AES-256-CBC with HMAC-SHA-256 (encrypt-then-MAC) under a random key that is created on
// first use, one per user and one for the machine. Data protected under one key does not
// open under another, and damaged data fails instead of yielding garbage.

#include <cstdint>
#include <filesystem>
#include <span>

#include "passwords/SUDataProtection.h"

namespace pakton {

struct TProtectionKeys {
  std::filesystem::path UserKeyFile;     // private to the user (0600)
  std::filesystem::path MachineKeyFile;  // readable by the machine's users (0640)

  // $XDG_DATA_HOME/Ostrel/VelmoraP4/protect.key, and machine.key in the shared data folder.
  static TProtectionKeys ForCurrentUser();
};

// Errors carry errno values: ENOKEY when the key to open a value does not exist,
// EKEYREJECTED for a value protected under another key, EBADMSG for damaged data,
// and the file system's code when a key cannot be created or read.
class TDataProtector final : public TSUDataProtection {
public:
  TDataProtector() : TDataProtector(TProtectionKeys::ForCurrentUser()) {}
  explicit TDataProtector(TProtectionKeys keys) : FKeys(std::move(keys)) {}

  TBytes Protect(std::span<const uint8_t> plain, bool shared) const override;
  TSecretBytes Unprotect(std::span<const uint8_t> blob) const override;

private:
  TProtectionKeys FKeys;
};

}  // namespace pakton
