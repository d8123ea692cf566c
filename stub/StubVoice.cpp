#include "StubVoice.h"

#include <string>

#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Shell.h"

namespace pakton {

namespace {

// Tried in this order: PipeWire, PulseAudio, ALSA.
constexpr const char* kVoicePlayers[] = {"pw-play", "paplay", "aplay"};

}  // namespace

bool TVoicePlayer::Play(const TBytes& wave) {
  for (const std::string player : kVoicePlayers) {
    if (!FindProgram(player)) continue;
    try {
      if (!FFile) {
        TTempFile file("voice");
        WriteWholeFile(file.Path(), ToString(wave));
        FFile = std::move(file);
      }
    } catch (const EPaktonError&) {
      return false;  // no room for the note: nothing to play
    }
    return LaunchDetached({player, FFile->Path().string()});
  }
  return false;
}

}  // namespace pakton
