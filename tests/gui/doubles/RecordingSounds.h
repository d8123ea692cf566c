#pragma once
// Sounds for tests: what would have been heard, in order ("beep", or the played file).

#include <QStringList>

#include "gui/Sounds.h"

namespace pakton::test {

class TRecordingSounds final : public TSounds {
public:
  QStringList Heard;
  bool Playing = false;

  void Beep() override { Heard << QStringLiteral("beep"); }
  bool Play(const QString& waveFile) override {
    Heard << waveFile;
    Playing = true;
    return true;
  }
  void Stop() override { Playing = false; }
};

}  // namespace pakton::test
