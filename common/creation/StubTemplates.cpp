/*
 * Maps a system's name to its enum value and that value to a template path, which is only composed
 * and not checked for existence.
 */
#include "creation/StubTemplates.h"

#include "platform/Text.h"

namespace pakton {

std::optional<TRecipientSystem> RecipientSystemNamed(std::string_view name) {
  if (SameTextAscii(name, "linux")) return TRecipientSystem::rsLinux;
  if (SameTextAscii(name, "windows")) return TRecipientSystem::rsWindows;
  return std::nullopt;
}

std::filesystem::path StubTemplate(const std::filesystem::path& programFolder, TRecipientSystem system) {
  return programFolder / (system == TRecipientSystem::rsWindows ? "SDFWin.dll" : "SDF.dll");
}

}  // namespace pakton
