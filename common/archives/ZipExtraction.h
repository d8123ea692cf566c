#pragma once
// Unpacks a ZIP archive that came from elsewhere into one folder without letting it reach
// outside: only regular files and folders, names relative and free of "..", nothing written
// through a link, sizes and entry count limited. Every file is written beside its place and
// renamed into it, so a reader never sees half a file.

#include <cstdint>
#include <filesystem>

#include "archives/Archives.h"

namespace pakton {

struct TZipExtractLimits {
  uint64_t MaxEntrySize = 16ull << 20;
  uint64_t MaxTotalSize = 256ull << 20;
  uint64_t MaxEntries = 10000;
};

// Checks every entry first and then writes them all below target (which must exist);
// existing files are replaced. Throws EArchiveError naming the first entry that is unsafe,
// too large or damaged; files written before a damaged entry stay.
void ExtractZipArchive(const std::filesystem::path& archive, const std::filesystem::path& target,
                       const TZipExtractLimits& limits = {});

}  // namespace pakton
