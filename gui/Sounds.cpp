/*
 * Beeps through QApplication and plays WAVE files through a single QSoundEffect, so one file
 * sounds at a time.
 */
#include "gui/Sounds.h"

#include <QApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace pakton {

TQtSounds::TQtSounds() : FEffect(std::make_unique<QSoundEffect>()) {}

TQtSounds::~TQtSounds() = default;

void TQtSounds::Beep() { QApplication::beep(); }

bool TQtSounds::Play(const QString& waveFile) {
  // Comes before the file check, so a missing file also silences the current sound.
  FEffect->stop();
  if (!QFileInfo(waveFile).isFile()) return false;
  FEffect->setSource(QUrl::fromLocalFile(waveFile));
  FEffect->play();
  return true;
}

void TQtSounds::Stop() { FEffect->stop(); }

}  // namespace pakton
