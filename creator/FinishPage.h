#pragma once
// The last step while and after a package is made: what the writer does and how far it
// is, the actions done (newest on top), the outcome, and the file made with a way to show
// it in the file manager. The colours of the outcome go after a three-second count-down.

#include <QWidget>

#include <filesystem>
#include <functional>

#include "creator/CreatorServices.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QCheckBox;
class QPushButton;
class QTimer;

namespace pakton {

class TCloudResult;
class TResultLog;
enum class TCreationOutcome;

class TFinishPage : public QWidget {
  Q_OBJECT
public:
  explicit TFinishPage(TCreatorServices& services, QWidget* parent = nullptr);

  // Shows a file selected in its folder; the desktop's file manager unless a test says otherwise.
  std::function<bool(const std::filesystem::path&)> OnShowItem;

  TResultLog* Log() const { return FLog; }
  // Entering the step or starting a run: no output shown, nothing in progress.
  void ResetResult();
  void RunStarted();
  void ShowProcessing();
  void ShowAction(const QString& action);
  void ShowCounters(int toProcess, int processed);
  void ShowProgress(int percent);
  void FileDone();
  void ShowOutput(const std::filesystem::path& output);
  // The upload's share link with its QR code; the picture's save dialog starts in saveFolder.
  void ShowCloudLink(const QString& link, const std::filesystem::path& saveFolder);
  TCloudResult* Cloud() const { return FCloud; }
  // The closing line with its colours, then the count-down.
  void RunEnded(TCreationOutcome outcome);
  std::filesystem::path Output() const { return FOutput; }
  // "Inklusive Passwort" for "Jobdatei speichern".
  bool IncludePassword() const;

signals:
  void SaveJobClicked();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ShowRunning(bool running);
  void SetLogColours(const char* style);
  void ShowOutputInFolder();

  std::filesystem::path FOutput;
  QTimer* countdown;

  QLabel* lblAktion;
  QLabel* lblFilesToProcess;
  QLabel* lblFilesProcessed;
  QProgressBar* pbFortschritt;
  QLabel* lblFertig;
  TResultLog* FLog;
  TCloudResult* FCloud;
  QLabel* lblSpeicherort;
  QLineEdit* edtLocalFile;
  QPushButton* btnAnzeigeExplorer;
  QPushButton* btnSaveJob;
  QCheckBox* cbIncludePassword;
};

}  // namespace pakton
