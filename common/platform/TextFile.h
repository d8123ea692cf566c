#pragma once
// Reading text files whose encoding nobody recorded: lists and key files come from this
// system (UTF-8), from older tools (Windows-1252) and from any editor (with or without a
// byte-order mark).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pakton {

// A byte-order mark selects UTF-8, UTF-16LE or UTF-16BE; without one, valid UTF-8 is taken
// as UTF-8 and anything else as Windows-1252. Never throws: malformed units become U+FFFD.
std::string DecodeText(std::string_view bytes);

// The whole file decoded as above; file errors come from the file layer.
std::string ReadTextFile(const std::filesystem::path& path);

// Splits at CR LF, LF or CR; a line end at the very end opens no further line.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace pakton
