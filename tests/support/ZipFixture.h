#pragma once
// ZIP archives for the scanner's tests, written by minizip so that the reader under test
// did not make them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pakton::test {

struct TZipFixtureEntry {
  std::string RawName;  // bytes as stored
  uint16_t VersionMadeBy = 0x0314;  // Unix host, version 2.0
  uint16_t Flags = 0;
  std::string Contents = "contents";
};

// Writes the archive to path and returns its bytes.
std::string WriteZip(const std::filesystem::path& path, const std::vector<TZipFixtureEntry>& entries,
                     const std::string& comment = {});

}  // namespace pakton::test
