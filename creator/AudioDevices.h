#pragma once
// The microphone and the loudspeaker of the voice note, as interfaces: the wizard uses Qt
// Multimedia, tests feed and take PCM themselves (these machines have no sound device).
// Every report arrives on the GUI thread.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

#include "creator/WaveFile.h"

class QAudioSource;
class QIODevice;
class QMediaPlayer;
class QAudioOutput;

namespace pakton {

class TAudioRecorder {
public:
  virtual ~TAudioRecorder() = default;
  // Raw PCM in the format recording was started with.
  std::function<void(const QByteArray& samples)> OnData;
  // The device failed while recording.
  std::function<void(const QString& message)> OnError;
  // False with error set when the device cannot record in the format.
  virtual bool Start(const TWaveFormat& format, QString& error) = 0;
  virtual void Stop() = 0;
  virtual void SetPaused(bool paused) = 0;
  virtual bool Paused() const = 0;
};

class TAudioPlayer {
public:
  virtual ~TAudioPlayer() = default;
  // Seconds played so far.
  std::function<void(double seconds)> OnPosition;
  // Playback ended by itself, by Stop or by an error.
  std::function<void()> OnStopped;
  virtual void Play(const QString& file) = 0;
  virtual void Stop() = 0;
  virtual void SetPaused(bool paused) = 0;
  virtual bool Paused() const = 0;
  virtual bool Active() const = 0;
};

class TQtAudioRecorder final : public TAudioRecorder {
public:
  TQtAudioRecorder();
  ~TQtAudioRecorder() override;
  bool Start(const TWaveFormat& format, QString& error) override;
  void Stop() override;
  void SetPaused(bool paused) override;
  bool Paused() const override;

private:
  std::unique_ptr<QAudioSource> FSource;
  QIODevice* FDevice = nullptr;
};

class TQtAudioPlayer final : public TAudioPlayer {
public:
  TQtAudioPlayer();
  ~TQtAudioPlayer() override;
  void Play(const QString& file) override;
  void Stop() override;
  void SetPaused(bool paused) override;
  bool Paused() const override;
  bool Active() const override;

private:
  void Create();

  std::unique_ptr<QAudioOutput> FOutput;
  std::unique_ptr<QMediaPlayer> FPlayer;
};

}  // namespace pakton
