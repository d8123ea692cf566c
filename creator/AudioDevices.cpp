/*
 * Connects the recorder and player interfaces to Qt Multimedia. The recorder creates a new
 * QAudioSource for each Start and passes its samples on through OnData, while the player creates
 * one QMediaPlayer on first use and keeps it. Both tolerate calls without a device object:
 * stopping and pausing then do nothing and the state queries return false.
 */
#include "creator/AudioDevices.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSource>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace pakton {

namespace {

QAudioFormat ToAudioFormat(const TWaveFormat& format) {
  QAudioFormat result;
  result.setSampleRate(format.SampleRate);
  result.setChannelCount(format.Channels);
  // 8-bit samples are unsigned, as in wave files; any other width is treated as signed 16-bit.
  result.setSampleFormat(format.BitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
  return result;
}

}  // namespace

// Defined here because the header only declares QAudioSource, and unique_ptr needs the complete
// type to destroy it.
TQtAudioRecorder::TQtAudioRecorder() = default;

TQtAudioRecorder::~TQtAudioRecorder() { Stop(); }

bool TQtAudioRecorder::Start(const TWaveFormat& format, QString& error) {
  Stop();
  const QAudioDevice device = QMediaDevices::defaultAudioInput();
  if (device.isNull()) {
    error = QStringLiteral("Es wurde kein Aufnahmegerät gefunden.");
    return false;
  }
  const QAudioFormat wanted = ToAudioFormat(format);
  if (!device.isFormatSupported(wanted)) {
    error = QStringLiteral("Das Aufnahmegerät \"%1\" kann in diesem Format nicht aufnehmen.").arg(device.description());
    return false;
  }
  FSource = std::make_unique<QAudioSource>(device, wanted);
  // The returned device belongs to the source, so FDevice is never deleted here and is valid only
  // as long as FSource.
  FDevice = FSource->start();
  if (FDevice == nullptr || FSource->error() != QAudio::NoError) {
    error = QStringLiteral("Die Aufnahme konnte nicht gestartet werden.");
    FSource.reset();
    return false;
  }
  // Connected after a successful start, so a failure to start is reported by the return value and
  // not through OnError.
  QObject::connect(FDevice, &QIODevice::readyRead, FDevice, [this] {
    if (OnData) OnData(FDevice->readAll());
  });
  QObject::connect(FSource.get(), &QAudioSource::stateChanged, FSource.get(), [this](QAudio::State) {
    if (FSource && FSource->error() != QAudio::NoError && OnError)
      OnError(QStringLiteral("Das Aufnahmegerät meldet einen Fehler."));
  });
  return true;
}

void TQtAudioRecorder::Stop() {
  if (!FSource) return;
  // Disconnecting first keeps the stop itself from reaching OnData or OnError.
  FSource->disconnect();
  if (FDevice) FDevice->disconnect();
  FSource->stop();
  FSource.reset();
  FDevice = nullptr;
}

void TQtAudioRecorder::SetPaused(bool paused) {
  if (!FSource) return;
  if (paused) FSource->suspend();
  else FSource->resume();
}

bool TQtAudioRecorder::Paused() const { return FSource && FSource->state() == QAudio::SuspendedState; }

TQtAudioPlayer::TQtAudioPlayer() = default;

TQtAudioPlayer::~TQtAudioPlayer() {
  // Silences the player before it is destroyed, so that its last state change cannot call
  // OnStopped.
  if (FPlayer) FPlayer->disconnect();
}

void TQtAudioPlayer::Create() {
  if (FPlayer) return;
  FOutput = std::make_unique<QAudioOutput>();
  FPlayer = std::make_unique<QMediaPlayer>();
  FPlayer->setAudioOutput(FOutput.get());
  QObject::connect(FPlayer.get(), &QMediaPlayer::positionChanged, FPlayer.get(), [this](qint64 milliseconds) {
    // Qt reports milliseconds: 1500 becomes 1.5 seconds.
    if (OnPosition) OnPosition(milliseconds / 1000.0);
  });
  QObject::connect(FPlayer.get(), &QMediaPlayer::playbackStateChanged, FPlayer.get(),
                   [this](QMediaPlayer::PlaybackState state) {
                     if (state == QMediaPlayer::StoppedState && OnStopped) OnStopped();
                   });
  QObject::connect(FPlayer.get(), &QMediaPlayer::errorOccurred, FPlayer.get(), [this] {
    // A file that cannot be opened may never change the playback state, so errors report the end
    // too. Listeners should accept OnStopped more than once for one playback.
    if (OnStopped) OnStopped();
  });
}

void TQtAudioPlayer::Play(const QString& file) {
  Create();
  FPlayer->setSource(QUrl::fromLocalFile(file));
  FPlayer->play();
}

void TQtAudioPlayer::Stop() {
  if (FPlayer) FPlayer->stop();
}

void TQtAudioPlayer::SetPaused(bool paused) {
  if (!FPlayer) return;
  if (paused) FPlayer->pause();
  else FPlayer->play();
}

bool TQtAudioPlayer::Paused() const { return FPlayer && FPlayer->playbackState() == QMediaPlayer::PausedState; }

// A paused player still counts as active.
bool TQtAudioPlayer::Active() const { return FPlayer && FPlayer->playbackState() != QMediaPlayer::StoppedState; }

}  // namespace pakton
