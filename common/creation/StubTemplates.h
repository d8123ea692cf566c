#pragma once
// The stub written in front of a package is chosen by the recipients' system: each has its
// template in the program folder, SDF.dll for Linux and SDFWin.dll for Windows. The package
// after the stub is the same for both.

#include <filesystem>
#include <optional>
#include <string_view>

namespace pakton {

enum class TRecipientSystem { rsLinux, rsWindows };

// "linux" or "windows" in any case; nothing for any other name.
std::optional<TRecipientSystem> RecipientSystemNamed(std::string_view name);

// The template's file in programFolder.
std::filesystem::path StubTemplate(const std::filesystem::path& programFolder, TRecipientSystem system);

}  // namespace pakton
