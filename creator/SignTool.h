#pragma once
// Signing a package with a program of the user's choice instead of the built-in signer:
// started with an argument vector (the command's words, then the package), never through
// a shell; its result counts, and the package must still read as a package afterwards.

#include <filesystem>
#include <string>

#include "platform/Errors.h"

namespace pakton {

class ESignToolError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

// An empty tool or one named paktonsign: the package is signed in-process.
bool SignsInProcess(const std::string& tool);

// Runs tool in its folder with command's words (double quotes group) and the package;
// throws ESignToolError (German) when it cannot start, fails, or leaves no package.
void RunSignTool(const std::filesystem::path& tool, const std::string& command, const std::filesystem::path& package);

}  // namespace pakton
