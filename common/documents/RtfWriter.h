#pragma once
// Writes the styled-text model as RTF that WordPad, Word and LibreOffice open. The output is
// 7-bit text: Windows-1252 characters as \'xx, all others as \uN with a "?" fallback, so a
// store that keeps one byte per character loses nothing.

#include <filesystem>
#include <string>

#include "documents/RichText.h"

namespace pakton {

std::string WriteRtf(const TRichText& text);

// Throws EFileError when the file cannot be written.
void SaveRtfFile(const std::filesystem::path& path, const TRichText& text);

}  // namespace pakton
