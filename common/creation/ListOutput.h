#pragma once
// The password texts of a run: a job's password list and the list files written for the
// user (".pll", ".pwl", the APP file).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SecretBytes.h"

namespace pakton {

// Every line followed by CR LF, the line end of every text this program writes.
std::string JoinLines(const std::vector<std::string>& lines);
TSecretString JoinLines(const TSecretStrings& lines);

// The job's password as a list: items separated by commas or blanks, an item in double
// quotes may hold both (inner quotes doubled).
TSecretStrings SplitJobPasswords(std::string_view text);

// Writes lines in Windows-1252 with CR LF; lines that code page cannot hold turn the file
// into UTF-8 with a byte-order mark (converting what an appended file already held), so
// no password is lost. Returns false in that case, so the caller can warn.
bool WriteListLines(const std::filesystem::path& file, const TSecretStrings& lines, bool append);

}  // namespace pakton
