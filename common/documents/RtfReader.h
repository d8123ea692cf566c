#pragma once
// Reads RTF as WordPad, LibreOffice Writer, Microsoft Word and our own writer produce it.
// Damaged input never fails: the reader keeps whatever text it could make out. Input that
// is no RTF at all is taken as plain text, as a rich-text control would show it.

#include <filesystem>
#include <string_view>

#include "documents/RichText.h"

namespace pakton {

// Whether bytes start like an RTF document (after a byte-order mark and blanks).
bool IsRtfDocument(std::string_view bytes);

// bytes: the document as stored, 8-bit text in the document's code page.
TRichText ReadRtf(std::string_view bytes);

// Throws EFileError when the file cannot be read.
TRichText LoadRtfFile(const std::filesystem::path& path);

}  // namespace pakton
