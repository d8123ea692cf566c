#pragma once
// Signal sounds and the playing of WAVE files (voice notes).

#include <QString>

#include <memory>

class QSoundEffect;

namespace pakton {

class TSounds {
public:
  virtual ~TSounds() = default;
  virtual void Beep() = 0;
  // Starts playing without waiting; a sound still playing stops first. False when the
  // file does not exist.
  virtual bool Play(const QString& waveFile) = 0;
  virtual void Stop() = 0;
};

class TQtSounds final : public TSounds {
public:
  TQtSounds();
  ~TQtSounds() override;
  void Beep() override;
  bool Play(const QString& waveFile) override;
  void Stop() override;

private:
  std::unique_ptr<QSoundEffect> FEffect;
};

}  // namespace pakton
