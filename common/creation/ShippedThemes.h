#pragma once
// On the first start (and with "/CT") the themes shipped in the program folder join the
// shared themes folder, so every user finds them in the theme selection.

#include <filesystem>

namespace pakton {

// Every file below shipped (recursively) is copied into shared under its file name unless
// a file or link of that name is there already; failures are passed over. In the themes
// folder of the common data folder the copies, and the folder itself, are opened to all
// users. Returns the number of files copied.
int CopyShippedThemes(const std::filesystem::path& shipped, const std::filesystem::path& shared);

}  // namespace pakton
