#pragma once
// The items a file manager hands over, as paths or as addresses, turned into the full local
// paths the wizard can take. Items on other machines or in virtual places (sftp, smb, the
// trash) and names with line breaks, which the selection file cannot carry, are set aside.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pakton {

struct TShellSelection {
  std::vector<std::string> Paths;    // full paths, in the order given
  std::vector<std::string> Skipped;  // items as given
};

// Relative paths are taken against workingFolder; empty items are ignored.
TShellSelection ReadShellSelection(const std::vector<std::string>& items,
                                   const std::filesystem::path& workingFolder);

// The path of a "file:" address on this machine, percent-decoded; nullopt for any other
// address or a damaged one.
std::optional<std::string> LocalPathOfUri(std::string_view uri);

}  // namespace pakton
