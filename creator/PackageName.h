#pragma once
// Names for packages: made from the name pattern and the time, or from syllables when the
// pattern is blank; a generated name never takes the place of an existing file.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace pakton {

// One of count choices, 0 to count - 1, each equally likely.
using TNameDraw = std::function<size_t(size_t count)>;
TNameDraw RandomNameDraw();

// The name without folder and extension: pattern as typed + "_" + "yymmddhhnn"; for a blank
// pattern two syllable prefixes, three drawn syllables, "_" + "yymmdd".
std::string GeneratePackageName(const std::string& pattern, std::chrono::system_clock::time_point now,
                                 const TNameDraw& draw);

// folder/name.exe, or with "_2", "_3" ... before ".exe" while that file exists.
std::filesystem::path UnusedPackagePath(const std::filesystem::path& folder, const std::string& name);

// A package always ends in ".exe", whatever extension the dialog gave it.
std::filesystem::path WithPackageExtension(std::filesystem::path file);

}  // namespace pakton
