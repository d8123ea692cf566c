#pragma once
// The selection file by which the file managers' menu entry hands the selected files to the
// wizard: UTF-8 with a byte-order mark, CR LF after every line, the first line "Pakton 4",
// then one full path per line. The wizard reads it and removes it when it is one of ours.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TempFiles.h"

namespace pakton {

inline constexpr std::string_view kSelectionFileHeader = "Pakton 4";
inline constexpr std::string_view kSelectionFilePrefix = "VLS";

std::string SelectionFileText(const std::vector<std::string>& paths);

// A new private file (0600) named with the prefix in folder, holding the paths; whoever it
// is handed to removes it. Throws EFileError.
std::filesystem::path WriteSelectionFile(const std::vector<std::string>& paths,
                                         const std::filesystem::path& folder = TempFolder());

// The paths of a selection file, empty lines left out; nullopt when file is none: not a
// regular file, too large for a list of paths, fewer than two lines, or a first line other
// than the header (ASCII letter case ignored).
std::optional<std::vector<std::string>> ReadSelectionFile(const std::filesystem::path& file);

// True only for a file the menu entry made: a regular file (not a link) named with the
// prefix directly inside folder and owned by this user. A user's own file that merely
// starts with the header is never removed.
bool IsOwnSelectionFile(const std::filesystem::path& file,
                        const std::filesystem::path& folder = TempFolder());

}  // namespace pakton
