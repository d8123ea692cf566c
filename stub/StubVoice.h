#pragma once
// The voice note of a package, played by the desktop's sound player without waiting.

#include <optional>

#include "platform/Bytes.h"
#include "platform/TempFiles.h"

namespace pakton {

class TVoicePlayer {
public:
  // False when no player is installed or it could not be started.
  bool Play(const TBytes& wave);

private:
  // The note stays on disk while the window lives, so that a player can still read it.
  std::optional<TTempFile> FFile;
};

}  // namespace pakton
