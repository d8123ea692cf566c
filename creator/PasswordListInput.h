#pragma once
// Passwords coming into the page's list from a file, the clipboard or the count question of
// "Generieren".

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pakton {

// Marked entries reduced to their keys, every entry trimmed, entries without a character
// besides "-" and blanks dropped (they would give an empty key), at most 100 entries.
std::vector<std::string> PasswordListEntries(const std::vector<std::string>& lines);
std::vector<std::string> PasswordListFromText(std::string_view text);
std::vector<std::string> PasswordListFromFile(const std::filesystem::path& file);

// The answer to "Anzahl Schlüssel": anything but a whole number counts as 0, and the count
// is cut to the list's 100 entries. 0 means: do nothing.
int PasswordCountFromText(std::string_view answer);

}  // namespace pakton
