#pragma once
// Whole-file reading and writing with errors that name the file and the reason.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Errors.h"

namespace pakton {

class EFileError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

std::string ReadWholeFile(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

// Writes a temporary file beside path and renames it into place once it is complete, so a
// reader sees the old contents or the new, never a part. An existing file keeps its mode;
// a new one, or one that replaces a link, gets newMode.
void ReplaceWholeFile(const std::filesystem::path& path, std::string_view bytes, mode_t newMode = 0644);

// Gives the open file descriptor (named file, for errors) the mode a new file gets: 0644 less
// the umask. A private temporary file becomes an ordinary one this way. Nothing on Windows.
void GiveNewFileMode(int descriptor, const std::filesystem::path& file);

// Gives the open file descriptor (named file, for errors) mode 0755, so it starts as a
// program. Nothing on Windows, where the name decides.
void GiveProgramMode(int descriptor, const std::filesystem::path& file);

// Renames from to to, replacing a file that is there.
void ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Creates folder (its parent exists) unless it is there; a symbolic link or a file in its
// place is refused, so nothing below it is written through a link.
void MakeFolderNoFollow(const std::filesystem::path& folder);
// Removes a symbolic link at path, so a file made there is never written through it.
void RemoveSymbolicLink(const std::filesystem::path& path);

// Extracted names are made fit for Windows (WindowsNames.h): true in the Windows programs.
bool UsesWindowsFileNames();

}  // namespace pakton
