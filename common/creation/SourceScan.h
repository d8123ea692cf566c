#pragma once
// Turning source pieces (files and folders, as typed or listed) into the files of a package:
// regular files only, so no device, pipe or socket ends up in a package.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pakton {

// Appends every regular file of folder (in the order the file system lists them) and, when
// recursive, of its subfolders. A symbolic link to a folder is never followed, so a loop
// cannot trap the scan; unreadable folders are passed over.
void ScanFolder(const std::filesystem::path& folder, bool recursive,
                std::vector<std::string>& sources);

// One piece, trimmed: a file is appended, a folder scanned, anything else ignored. Relative
// pieces are taken from the current working folder.
void AddSourcePiece(std::string_view piece, bool recursive, std::vector<std::string>& sources);

}  // namespace pakton
