/*
 * Shows a run's progress and result on one page, driven by its caller. RunStarted clears the last
 * run, ShowProcessing brings up the bar and counters that ShowAction, ShowCounters and
 * ShowProgress fill, FileDone hides them, and RunEnded writes the closing line and starts the
 * count-down. ShowOutput must come after RunStarted, which forgets the path again. The path in
 * FOutput is what the button and a click on the field both show in the file manager.
 */
#include "creator/FinishPage.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "creator/CloudResult.h"
#include "creator/NamedControls.h"
#include "creator/PackageCreation.h"
#include "creator/ResultLog.h"
#include "gui/QtConvert.h"
#include "platform/Shell.h"

namespace pakton {

namespace {

constexpr int kCountdownMilliseconds = 3000;
constexpr const char* kFailedStyle = "QListWidget { color: #ff8080; background: black; }";
constexpr const char* kMadeStyle = "QListWidget { color: #80ff80; background: black; }";

// The parent owns the label. Captions are read as UTF-8 because they hold umlauts; object names
// are plain Latin-1.
QLabel* NewLabel(QWidget* parent, const char* name, const char* caption) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

// The switch has no default, so a compiler can warn when an outcome is added without a line here;
// coFailed leaves through the break to the last return.
const char* ClosingLine(TCreationOutcome outcome) {
  switch (outcome) {
    case TCreationOutcome::coMade: return "Paketerstellung beendet";
    case TCreationOutcome::coMadeWithErrors: return "Paketerstellung mit Fehlern beendet";
    case TCreationOutcome::coCancelled: return "Paketerstellung abgebrochen";
    case TCreationOutcome::coFailed: break;
  }
  return "Paketerstellung fehlerhaft";
}

}  // namespace

TFinishPage::TFinishPage(TCreatorServices& services, QWidget* parent)
    : QWidget(parent), OnShowItem([](const std::filesystem::path& file) { return ShowItem(file); }),
      countdown(new QTimer(this)) {
  setObjectName(QStringLiteral("pnlFinish"));
  auto* layout = new QGridLayout(this);
  lblAktion = NewLabel(this, "lblAktion", "");
  lblFilesToProcess = NewLabel(this, "lblFilesToProcess", "");
  lblFilesProcessed = NewLabel(this, "lblFilesProcessed", "");
  pbFortschritt = new QProgressBar(this);
  pbFortschritt->setObjectName(QStringLiteral("pbFortschritt"));
  pbFortschritt->setRange(0, 100);
  lblFertig = NewLabel(this, "lblFertig", "Paketerstellung beendet!");
  lblFertig->setStyleSheet(QStringLiteral("font-weight: bold;"));
  FLog = new TResultLog(this);
  FCloud = new TCloudResult(services, this);
  lblSpeicherort = NewLabel(this, "lblSpeicherort", "Speicherort (lokal)");
  edtLocalFile = NewLineEdit(this, "edtLocalFile");
  edtLocalFile->setReadOnly(true);
  // QLineEdit has no clicked signal, so the page watches the field's mouse events in eventFilter.
  edtLocalFile->installEventFilter(this);
  btnAnzeigeExplorer = NewButton(this, "btnAnzeigeExplorer", "Anzeige im Dateimanager");
  btnAnzeigeExplorer->setToolTip(QStringLiteral("Ordner des Pakets mit dem Paket ausgewählt zeigen"));

  layout->addWidget(lblAktion, 0, 0, 1, 2);
  layout->addWidget(lblFilesToProcess, 0, 2);
  layout->addWidget(lblFilesProcessed, 0, 3);
  layout->addWidget(pbFortschritt, 1, 0, 1, 4);
  layout->addWidget(lblFertig, 2, 0, 1, 4);
  layout->addWidget(NewLabel(this, "lblDurchgefuehrt", "Durchgeführte Aktionen"), 3, 0, 1, 4);
  layout->addWidget(FLog, 4, 0, 1, 4);
  layout->addWidget(FCloud, 5, 0, 1, 4);
  layout->addWidget(lblSpeicherort, 6, 0);
  layout->addWidget(edtLocalFile, 6, 1, 1, 2);
  layout->addWidget(btnAnzeigeExplorer, 6, 3);
  btnSaveJob = NewButton(this, "btnSaveJob", "Jobdatei speichern");
  btnSaveJob->setToolTip(QString::fromUtf8(
      "Falls Sie diese Daten häufiger verschlüsseln, speichern Sie die aktuellen Angaben in einer Job-Datei."));
  cbIncludePassword = NewCheckBox(this, "cbIncludePassword", "Inklusive Passwort");
  layout->addWidget(btnSaveJob, 7, 0);
  layout->addWidget(cbIncludePassword, 7, 1, 1, 3);
  connect(btnSaveJob, &QPushButton::clicked, this, &TFinishPage::SaveJobClicked);
  layout->setRowStretch(4, 1);
  layout->setColumnStretch(1, 1);

  countdown->setObjectName(QStringLiteral("countdown"));
  countdown->setSingleShot(true);
  countdown->setInterval(kCountdownMilliseconds);
  // Takes away the signs of the outcome; the log's lines and the output field stay.
  connect(countdown, &QTimer::timeout, this, [this] {
    SetLogColours("");
    lblFertig->hide();
    pbFortschritt->hide();
  });
  connect(btnAnzeigeExplorer, &QPushButton::clicked, this, &TFinishPage::ShowOutputInFolder);
  // These calls come last because they reach controls and the cloud panel, which must exist by
  // now.
  ShowRunning(false);
  lblFertig->hide();
  ResetResult();
}

// Forgetting FOutput as well as hiding the controls keeps ShowOutputInFolder from showing the
// previous package. The field's old text stays, hidden, until ShowOutput overwrites it.
void TFinishPage::ResetResult() {
  FOutput.clear();
  FCloud->Clear();
  for (QWidget* control : {static_cast<QWidget*>(lblSpeicherort), static_cast<QWidget*>(edtLocalFile),
                           static_cast<QWidget*>(btnAnzeigeExplorer)})
    control->hide();
}

void TFinishPage::RunStarted() {
  // A run started within three seconds of the last one's end would otherwise be hit by the old
  // timeout, which hides the progress bar.
  countdown->stop();
  ResetResult();
  FLog->clear();
  SetLogColours("");
  lblFertig->hide();
}

void TFinishPage::ShowRunning(bool running) {
  for (QWidget* control : {static_cast<QWidget*>(pbFortschritt), static_cast<QWidget*>(lblAktion),
                           static_cast<QWidget*>(lblFilesToProcess), static_cast<QWidget*>(lblFilesProcessed)})
    control->setVisible(running);
}

void TFinishPage::ShowProcessing() {
  ShowRunning(true);
  lblFertig->hide();
}

void TFinishPage::ShowAction(const QString& action) { lblAktion->setText(action); }

void TFinishPage::ShowCounters(int toProcess, int processed) {
  lblFilesToProcess->setText(QStringLiteral("Dateien: %1").arg(toProcess));
  lblFilesProcessed->setText(QStringLiteral("Bearbeitet: %1").arg(processed));
}

void TFinishPage::ShowProgress(int percent) {
  // A value outside 0 to 100 is dropped and the bar keeps its place: after 40, a 101 leaves 40.
  if (percent < 0 || percent > 100) return;
  pbFortschritt->setValue(percent);
}

void TFinishPage::FileDone() {
  // The next ShowProcessing then starts with an empty bar.
  pbFortschritt->setValue(0);
  lblAktion->clear();
  ShowRunning(false);
  lblFertig->show();
}

void TFinishPage::ShowOutput(const std::filesystem::path& output) {
  FOutput = output;
  edtLocalFile->setText(PathToQString(output));
  edtLocalFile->setToolTip(PathToQString(output));
  for (QWidget* control : {static_cast<QWidget*>(lblSpeicherort), static_cast<QWidget*>(edtLocalFile),
                           static_cast<QWidget*>(btnAnzeigeExplorer)})
    control->show();
}

void TFinishPage::ShowCloudLink(const QString& link, const std::filesystem::path& saveFolder) {
  FCloud->ShowLink(link, saveFolder);
}

void TFinishPage::RunEnded(TCreationOutcome outcome) {
  // A package made with errors counts as made: it gets kMadeStyle and the finished label, and only
  // the closing line tells the difference.
  const bool made = outcome == TCreationOutcome::coMade || outcome == TCreationOutcome::coMadeWithErrors;
  FLog->insertItem(0, QString::fromUtf8(ClosingLine(outcome)));
  SetLogColours(made ? kMadeStyle : kFailedStyle);
  ShowRunning(false);
  lblFertig->setVisible(made);
  countdown->start();
}

void TFinishPage::SetLogColours(const char* style) { FLog->setStyleSheet(QString::fromLatin1(style)); }

// A click on the file's field shows it too.
bool TFinishPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtLocalFile && event->type() == QEvent::MouseButtonRelease) ShowOutputInFolder();
  // The filter only listens: the event is passed on, so the field still handles the click itself.
  return QWidget::eventFilter(watched, event);
}

void TFinishPage::ShowOutputInFolder() {
  std::error_code error;
  // The error_code overload makes a failed check count as not existing instead of throwing. If the
  // file has been moved or deleted since, nothing happens. OnShowItem must hold a function, as
  // calling an empty one throws.
  if (!FOutput.empty() && std::filesystem::exists(FOutput, error)) OnShowItem(FOutput);
}

bool TFinishPage::IncludePassword() const { return cbIncludePassword->isChecked(); }

}  // namespace pakton
