/*
 * Records and plays one voice note and keeps the buttons in step with both devices. Record opens
 * the writer, then the recorder; each block of samples comes back through OnData into TakeSamples,
 * which writes it, updates level and position, and ends the take when the writer is full. FFile
 * holds the chosen path, while Recording() and Playing() ask the writer and the player instead of
 * keeping flags. ShowIdle does nothing while either is active, so a device must be stopped before
 * the page can return to idle.
 */
#include "creator/VoiceNoteTab.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <span>

#include "creator/AudioDevices.h"
#include "creator/CreatorSession.h"
#include "gui/QtConvert.h"

namespace pakton {

namespace {

const QString kMicrophoneHint = QStringLiteral(
    "Bitte stellen Sie sicher, dass Sie ein Mikrofon angeschlossen haben und dieses vom System einwandfrei "
    "erkannt wird!");

// QString::number ignores the locale, so 3.14159 shows as "3.14" with a point, not a comma.
QString PositionText(double seconds) { return QString::number(seconds, 'f', 2); }

}  // namespace

// Recorder and Player are dereferenced here and kept as references, so both must be set in
// services beforehand and outlive the tab.
TVoiceNoteTab::TVoiceNoteTab(const TCreatorSession& session, TCreatorServices& services, QWidget* parent)
    : QWidget(parent), FSession(session), FServices(services), FRecorder(*services.Recorder), FPlayer(*services.Player) {
  setObjectName(QStringLiteral("tsSprachnotiz"));
  auto* grid = new QGridLayout(this);
  wavefile = new QLabel(this);
  wavefile->setObjectName(QStringLiteral("wavefile"));
  wavefile->setMinimumWidth(200);
  // Ignored keeps a long path from widening the window; ShowFile shortens the text instead.
  wavefile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  btnDatei = new QPushButton(QStringLiteral("Speicherort festlegen bzw. \r\nDatei wählen"), this);
  btnDatei->setObjectName(QStringLiteral("btnDatei"));
  cbWaveFormat = new QComboBox(this);
  cbWaveFormat->setObjectName(QStringLiteral("cbWaveFormat"));
  cbWaveFormat->setToolTip(QStringLiteral("Format der Wavedatei für Aufnahme"));
  // Entries go in table order, because SelectedFormat uses the list index as the index into
  // kWaveFormats.
  for (const TWaveFormat& format : kWaveFormats) cbWaveFormat->addItem(ToQString(WaveFormatDescription(format)));
  cbWaveFormat->setCurrentIndex(kDefaultWaveFormat);
  lblPosition = new QLabel(PositionText(0), this);
  lblPosition->setObjectName(QStringLiteral("lblPosition"));
  pbAudiolevel = new QProgressBar(this);
  pbAudiolevel->setObjectName(QStringLiteral("pbAudiolevel"));
  pbAudiolevel->setRange(0, 100);
  pbAudiolevel->setValue(0);
  pbAudiolevel->setTextVisible(false);
  const auto button = [this](const char* name, const QString& text) {
    auto* result = new QPushButton(text, this);
    result->setObjectName(QString::fromLatin1(name));
    return result;
  };
  btnRecord = button("btnRecord", QStringLiteral("● Aufnahme"));
  btnPlay = button("btnPlay", QStringLiteral("▶ Abspielen"));
  btnPause = button("btnPause", QStringLiteral("❚❚ Pause"));
  btnPause->setCheckable(true);
  btnStop = button("btnStop", QStringLiteral("■ Stopp"));
  btnRemove = button("btnRemove", QStringLiteral("Entfernen"));

  grid->addWidget(new QLabel(QStringLiteral("Sprachnotiz:"), this), 0, 0);
  grid->addWidget(wavefile, 0, 1, 1, 3);
  grid->addWidget(btnDatei, 0, 4);
  grid->addWidget(new QLabel(QStringLiteral("Wave Format"), this), 1, 0);
  grid->addWidget(cbWaveFormat, 1, 1, 1, 3);
  grid->addWidget(btnRemove, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("Position (Sekunden):"), this), 2, 0);
  grid->addWidget(lblPosition, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Audiolevel"), this), 3, 0);
  grid->addWidget(pbAudiolevel, 3, 1, 1, 3);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* each : {btnRecord, btnPlay, btnPause, btnStop}) buttons->addWidget(each);
  buttons->addStretch(1);
  grid->addLayout(buttons, 4, 0, 1, 5);
  grid->setRowStretch(5, 1);
  grid->setColumnStretch(3, 1);

  connect(btnDatei, &QPushButton::clicked, this, &TVoiceNoteTab::ChooseFile);
  connect(btnRecord, &QPushButton::clicked, this, &TVoiceNoteTab::Record);
  connect(btnPlay, &QPushButton::clicked, this, &TVoiceNoteTab::Play);
  connect(btnPause, &QPushButton::clicked, this, &TVoiceNoteTab::TogglePause);
  connect(btnStop, &QPushButton::clicked, this, &TVoiceNoteTab::Stop);
  connect(btnRemove, &QPushButton::clicked, this, &TVoiceNoteTab::Remove);
  // The hooks capture this, so they may not stay set beyond the tab's life; the destructor takes
  // them out again.
  FRecorder.OnData = [this](const QByteArray& samples) { TakeSamples(samples); };
  FRecorder.OnError = [this](const QString& message) { RecorderFailed(message); };
  FPlayer.OnPosition = [this](double seconds) { ShowPosition(seconds); };
  FPlayer.OnStopped = [this] { ShowIdle(); };
  ShowIdle();
}

TVoiceNoteTab::~TVoiceNoteTab() {
  // The hooks go first, so nothing reported while the devices stop can reach a tab that is being
  // destroyed. FWriter's own destructor then drops an unfinished take.
  FRecorder.OnData = nullptr;
  FRecorder.OnError = nullptr;
  FPlayer.OnPosition = nullptr;
  FPlayer.OnStopped = nullptr;
  if (Recording()) FRecorder.Stop();
  FPlayer.Stop();
}

TWaveFormat TVoiceNoteTab::SelectedFormat() const {
  // currentIndex() is -1 when nothing is selected; the clamp turns that into 0 and caps the other
  // end at 19, the last of the twenty formats.
  return kWaveFormats[static_cast<size_t>(std::clamp(cbWaveFormat->currentIndex(), 0, int(kWaveFormats.size()) - 1))];
}

bool TVoiceNoteTab::Playing() const { return FPlayer.Active(); }

// The path may name a file that does not exist yet: Record is then possible, Play is not. A
// running recording still goes to the path it was started with, as the writer keeps its own copy.
void TVoiceNoteTab::SetVoiceFile(const QString& path) {
  FFile = path;
  ShowFile();
  ShowIdle();
}

void TVoiceNoteTab::ChooseFile() {
  // The dialog opens on the current note, or on a suggested name in the personal folder;
  // cancelling leaves FFile as it is.
  const QString start = FFile.isEmpty() ? PathToQString(FSession.Folders().PersonalFolder / "Unbenannt.wav") : FFile;
  const auto chosen = FServices.Dialogs.SaveFile(QStringLiteral("Öffnen/Speichern als"), start,
                                                 QStringLiteral("Wave Dateien (*.wav)|*.wav|Alle Dateien (*.*)|*.*"),
                                                 QStringLiteral("wav"));
  if (chosen) SetVoiceFile(*chosen);
}

void TVoiceNoteTab::Record() {
  if (FFile.isEmpty() || Recording() || Playing()) return;
  // Agreeing here deletes nothing yet: the old file is replaced only when FWriter.Finish renames
  // the new take over it.
  if (QFileInfo::exists(FFile) &&
      !FServices.Boxes.AskYesNo(QStringLiteral("Möchten Sie die vorhandene Datei überschreiben?"), kBoxCaption,
                                TBoxIcon::biQuestion))
    return;
  QString error;
  try {
    FWriter.Start(ToPath(FFile), SelectedFormat());
  } catch (const EWaveError& failure) {
    error = ToQString(failure.what());
  }
  // The recorder is tried only once the file is open, since TakeSamples drops blocks while the
  // writer is closed. If the device refuses, Abort removes the temporary file and Recording() is
  // false again.
  if (error.isEmpty() && !FRecorder.Start(SelectedFormat(), error)) FWriter.Abort();
  // ShowBusy has not run yet, so returning here leaves the buttons idle and FFile chosen for
  // another attempt.
  if (!error.isEmpty()) {
    FServices.Boxes.Show(error, kBoxCaption, TBoxIcon::biError);
    FServices.Boxes.Show(kMicrophoneHint, kBoxCaption, TBoxIcon::biInformation);
    return;
  }
  ShowBusy();
}

void TVoiceNoteTab::TakeSamples(const QByteArray& samples) {
  // A block that arrives after the take has ended is ignored.
  if (!Recording()) return;
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(samples.constData()),
                                       static_cast<size_t>(samples.size()));
  bool more = false;
  try {
    more = FWriter.Write(bytes);
  } catch (const EWaveError& failure) {
    RecorderFailed(ToQString(failure.what()));
    return;
  }
  // SelectedFormat() still matches the running take because ShowBusy locks the format list.
  pbAudiolevel->setValue(PeakLevel(bytes, SelectedFormat().BitsPerSample));
  ShowPosition(FWriter.Seconds());
  // Write returns false when the hour is full; the take is then kept and finished as if Stop had
  // been pressed.
  if (!more) FinishRecording();
}

// The earlier note stays on disk; the page forgets it, as the device cannot be trusted.
void TVoiceNoteTab::RecorderFailed(const QString& message) {
  FRecorder.Stop();
  // Abort must come before ShowIdle, which returns early as long as the writer is open.
  FWriter.Abort();
  Q_UNUSED(message);
  FFile.clear();
  ShowFile();
  ShowIdle();
  FServices.Boxes.Show(QStringLiteral("Es ist ein Fehler aufgetreten! ") + kMicrophoneHint, kBoxCaption,
                       TBoxIcon::biWarning);
}

// Ends a take for Stop and for a full hour alike. Finish closes the writer whether it succeeds or
// throws, so ShowIdle takes effect either way; after a failure an earlier note is still in place.
void TVoiceNoteTab::FinishRecording() {
  FRecorder.Stop();
  try {
    FWriter.Finish();
  } catch (const EWaveError& failure) {
    FServices.Boxes.Show(ToQString(failure.what()), kBoxCaption, TBoxIcon::biError);
  }
  ShowIdle();
}

void TVoiceNoteTab::Play() {
  // An empty path does not exist either, so this also covers a page without a note.
  if (!QFileInfo::exists(FFile) || Recording()) return;
  FPlayer.Play(FFile);
  ShowBusy();
}

// Record refuses while playing and Play refuses while recording, so at most one branch has a
// device to pause.
void TVoiceNoteTab::TogglePause() {
  if (Playing()) FPlayer.SetPaused(!FPlayer.Paused());
  else if (Recording()) FRecorder.SetPaused(!FRecorder.Paused());
  // A checkable button flips itself on every click; setting it from the device's state keeps the
  // two from drifting apart.
  btnPause->setChecked(Playing() ? FPlayer.Paused() : Recording() && FRecorder.Paused());
}

void TVoiceNoteTab::Stop() {
  if (Playing()) FPlayer.Stop();
  else if (Recording()) FinishRecording();
  ShowIdle();
}

// Only the path is forgotten; the file stays on disk. A recording still running is finished first
// and so reaches its target.
void TVoiceNoteTab::Remove() {
  if (Recording() || Playing()) Stop();
  FFile.clear();
  ShowFile();
  ShowIdle();
}

void TVoiceNoteTab::ShowPosition(double seconds) { lblPosition->setText(PositionText(seconds)); }

void TVoiceNoteTab::ShowBusy() {
  cbWaveFormat->setEnabled(false);
  btnDatei->setEnabled(false);
  btnPause->setEnabled(true);
  btnStop->setEnabled(true);
  btnRecord->setEnabled(false);
  btnPlay->setEnabled(false);
  btnRemove->setEnabled(false);
  // Comes after btnStop is enabled, since a disabled button does not accept the focus.
  btnStop->setFocus();
}

void TVoiceNoteTab::ShowIdle() {
  if (Recording() || Playing()) return;
  cbWaveFormat->setEnabled(true);
  btnDatei->setEnabled(true);
  btnPause->setEnabled(false);
  btnPause->setChecked(false);
  btnStop->setEnabled(false);
  btnRecord->setEnabled(!FFile.isEmpty());
  // A newly named file can be recorded to at once but played only after a take has created it.
  btnPlay->setEnabled(!FFile.isEmpty() && QFileInfo::exists(FFile));
  btnRemove->setEnabled(true);
  btnRemove->setVisible(!FFile.isEmpty());
  pbAudiolevel->setValue(0);
  ShowPosition(0);
  btnPlay->setFocus();
}

void TVoiceNoteTab::ShowFile() {
  wavefile->setToolTip(FFile);
  // Cutting in the middle keeps the start of the path and the file name readable; the 200 pixel
  // floor covers a label that has no real width yet.
  wavefile->setText(wavefile->fontMetrics().elidedText(FFile, Qt::ElideMiddle, std::max(wavefile->width(), 200)));
}

}  // namespace pakton
