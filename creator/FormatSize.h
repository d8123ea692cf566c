#pragma once
// Sizes as the wizard shows them, and the limit of a package's files.

#include <cstdint>
#include <string>

namespace pakton {

// The files of one package must stay strictly below 1 GiB in total.
inline constexpr uint64_t MaxFilesSize = 0x40000000;

// Two decimals and a unit from "B" to "EB": divided by 1024 while the value is at least
// 1024; with round, a value of 1000 or more is divided once more, so that "1023.44 KB"
// reads "1.00 MB".
std::string FormatSize(uint64_t bytes, bool round, char decimalSeparator = '.');

}  // namespace pakton
