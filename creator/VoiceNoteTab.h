#pragma once
// "Sprachnotiz": the WAVE file the package plays, recorded here or chosen. Recording goes
// to a temporary file that takes the chosen file's place when the recording stops.

#include <QWidget>

#include "creator/CreatorServices.h"
#include "creator/WaveFile.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace pakton {

class TAudioPlayer;
class TAudioRecorder;
class TCreatorSession;

class TVoiceNoteTab : public QWidget {
  Q_OBJECT
public:
  TVoiceNoteTab(const TCreatorSession& session, TCreatorServices& services, QWidget* parent = nullptr);
  ~TVoiceNoteTab() override;

  // The voice note's path; the writer takes it only when the file exists.
  QString VoiceFile() const { return FFile; }
  void SetVoiceFile(const QString& path);
  TWaveFormat SelectedFormat() const;

  void ChooseFile();
  void Record();
  void Play();
  void TogglePause();
  void Stop();
  void Remove();
  bool Recording() const { return FWriter.Recording(); }
  bool Playing() const;

private:
  void TakeSamples(const QByteArray& samples);
  void RecorderFailed(const QString& message);
  void FinishRecording();
  void ShowPosition(double seconds);
  void ShowIdle();
  void ShowBusy();
  void ShowFile();

  const TCreatorSession& FSession;
  TCreatorServices& FServices;
  TAudioRecorder& FRecorder;
  TAudioPlayer& FPlayer;
  QString FFile;
  TWaveWriter FWriter;

  QLabel* wavefile;
  QComboBox* cbWaveFormat;
  QLabel* lblPosition;
  QProgressBar* pbAudiolevel;
  QPushButton* btnDatei;
  QPushButton* btnRecord;
  QPushButton* btnPlay;
  QPushButton* btnPause;
  QPushButton* btnStop;
  QPushButton* btnRemove;
};

}  // namespace pakton
