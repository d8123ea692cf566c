#pragma once
// TfmMain: the wizard's window. It owns the seven pages, the toolbar and the switching
// between them; the state below lies in TCreatorSession, each page and settings tab is a
// class of its own.

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <memory>

#include "creator/CreatorServices.h"
#include "creator/CreatorSession.h"
#include "creator/PackageCreation.h"
#include "creator/WizardNavigator.h"
#include "creator/WizardPages.h"

class QLabel;
class QStackedWidget;

namespace pakton {

class TCloudWindow;
class TCreationWorker;
class TElevatedRestart;
class TFinishPage;
class TMessagePage;
class TProcessStarter;
class TStartedProcess;
class TFilesPage;
class TInputBoxes;
class TPageFrame;
class TPasswordPage;
class TResultLog;
class TSettingsPage;
class TTargetPage;
class TThemePage;
class TWizardToolbar;

class TfmMain : public QMainWindow {
  Q_OBJECT
public:
  TfmMain(TCreatorServices& services, TCreatorEnvironment environment, QWidget* parent = nullptr);
  ~TfmMain() override;

  // The start-up with the program's arguments, relative paths taken from workingFolder.
  void Start(const QStringList& arguments, const QString& workingFolder);
  // The arguments of a later start of the program, handed over to this one.
  void TakeArguments(const QStringList& arguments, const QString& workingFolder);

  const TCreatorSession& Session() const { return FSession; }
  // The page shown (0 to 5 the steps, 6 the settings page).
  int CurrentPage() const;
  // The help page F1 and "Hilfe" open now.
  QString HelpContext() const;
  const TWizardNavigator& Wizard() const { return FWizard; }
  // Adds an entry on top of the result log.
  void AddLogLine(const QString& text);

  // The settings page over the wizard, at one of its tabs; ignored while the user may not
  // change settings.
  void ShowSettings(int tab);
  // Saves, then starts the program again with administrator rights and the command.
  void RestartElevated(const QString& command);

  // The job name question asks through inputs instead of a Qt input box.
  void UseInputBoxes(TInputBoxes& inputs) { FInputs = &inputs; }
  // "Testen" starts packages through starter instead of QProcess.
  void UseProcessStarter(TProcessStarter& starter) { FStarter = &starter; }
  // What the pages hold now, as a creation run takes it.
  TPackageCreationInputs CreationInputs() const;
  TThemePage* ThemePage() const { return FThemePage; }
  TMessagePage* MessagePage() const { return FMessagePage; }

signals:
  // The command of "-elev=" has run once the window was first shown.
  void ElevationCommandDone();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void BuildPages();
  void BuildSteps();
  void ConnectToolbar();
  void ConnectSteps();
  void TakeSessionFiles();
  void UpdateFacts();
  void Next();
  void FastJump();
  void Perform(TWizardAction action);
  void Quit();
  void SetOnTop(bool onTop);
  void CloseSettings();
  void ShowPage(int page);
  void UpdateToolbar();
  void ApplyHintDuration(int seconds);
  void RunElevationCommand();
  void ShowMessage(const std::string& text, TMessageKind kind);
  void ConnectCreation();
  void ConnectJobs();
  void LoadJobByDialog();
  void LoadJob(const QString& file, bool remember);
  void ApplyJob();
  void SaveJob();
  void ShowJobHistory();
  void SettingsImported();
  void StartCreation();
  void CreationFinished();
  void TestPackage();

  TCreatorServices& FServices;
  TCreatorSession FSession;
  std::optional<std::string> FElevationCommand;
  bool FShownOnce = false;
  int FLastTab = wsFileSelect;  // the page to return to from the settings page
  TWizardNavigator FWizard;
  unsigned FFilesGeneration = 0;  // the session's file list last taken
  bool FCloseWhenIdle = false;    // closing waits for the drop's scan to stop

  QStackedWidget* aopMain;
  std::array<TPageFrame*, kSettingsPage> FSteps{};
  TSettingsPage* FSettingsPage = nullptr;
  TFilesPage* FFilesPage = nullptr;
  TTargetPage* FTargetPage = nullptr;
  TPasswordPage* FPasswordPage = nullptr;
  TThemePage* FThemePage = nullptr;
  TMessagePage* FMessagePage = nullptr;
  TResultLog* FResultLog = nullptr;
  TWizardToolbar* FToolbar = nullptr;
  TElevatedRestart* FRestart = nullptr;
  TFinishPage* FFinishPage = nullptr;
  TCreationWorker* FCreation = nullptr;
  TCloudWindow* FCloud = nullptr;
  TRecipientSystem FOutputSystem = TRecipientSystem::rsLinux;  // of the package last made
  std::unique_ptr<TProcessStarter> FOwnStarter;
  TProcessStarter* FStarter = nullptr;
  std::unique_ptr<TStartedProcess> FTest;  // the package "Testen" started
  std::unique_ptr<TInputBoxes> FOwnInputs;
  TInputBoxes* FInputs = nullptr;
};

}  // namespace pakton
