#pragma once
// paktonsign's arguments. Pass phrases come from a file, never from the command line.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Errors.h"

namespace pakton {

class EUsageError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

enum class TSignAction { saSign, saVerify, saHelp };

struct TSignCommandLine {
  TSignAction Action = TSignAction::saHelp;
  std::filesystem::path Cert;      // PEM certificate
  std::filesystem::path Key;       // PEM private key
  std::filesystem::path Pkcs12;    // certificate and key in one file
  std::filesystem::path Chain;     // PEM certificates sent along with the signature
  std::filesystem::path PassFile;  // first line: the pass phrase of the key or PKCS #12 file
  std::filesystem::path Package;

  // Throws EUsageError for unknown switches, a missing value or a wrong combination.
  static TSignCommandLine Parse(const std::vector<std::string>& args);
};

extern const char* const kSignUsage;

}  // namespace pakton
