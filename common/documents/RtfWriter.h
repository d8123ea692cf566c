#pragma once
// Writes the styled-text model as RTF that WordPad, Word and LibreOffice open. The output is
// 7-bit text: Windows-1252 characters as \'xx, all others as \uN with a "?" fallback, so a
// store that keeps one byte per character loses nothing.

#include <filesystem>
#include <string>
#include <string_view>

#include "documents/RichText.h"

namespace pakton {

std::string WriteRtf(const TRichText& text);

// The confidential message as it is stored: RTF as it stands, any other text read as plain
// text and written as our 7-bit RTF, so that no character is lost.
std::string ToMessageRtf(std::string_view text);

// Throws EFileError when the file cannot be written.
void SaveRtfFile(const std::filesystem::path& path, const TRichText& text);

}  // namespace pakton
