#include "creator/UVMSelfdecryptor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "creator/AdminTab.h"
#include "creator/ElevatedRestart.h"
#include "creator/FilesPage.h"
#include "creator/GeneralTab.h"
#include "creator/PageFrame.h"
#include "creator/PasswordPage.h"
#include "creator/ResultLog.h"
#include "creator/SettingsPage.h"
#include "creator/StartupArguments.h"
#include "creator/TargetPage.h"
#include "creator/WizardToolbar.h"
#include "gui/QtConvert.h"
#include "gui/SingleInstance.h"

namespace pakton {

namespace {

constexpr const char* kAdministrationCommand = "adm";

TStartupArguments Parse(const QStringList& arguments, const QString& workingFolder) {
  std::vector<std::string> parsed;
  for (const QString& argument : arguments) parsed.push_back(ToPath(argument).string());
  return ParseStartupArguments(parsed, ToPath(workingFolder));
}

TBoxIcon IconOf(TMessageKind kind) {
  switch (kind) {
    case TMessageKind::mkInformation: return TBoxIcon::biInformation;
    case TMessageKind::mkWarning: return TBoxIcon::biWarning;
    case TMessageKind::mkError: break;
  }
  return TBoxIcon::biError;
}

}  // namespace

TfmMain::TfmMain(TCreatorServices& services, TCreatorEnvironment environment, QWidget* parent)
    : QMainWindow(parent), FServices(services), FSession(std::move(environment)) {
  setObjectName(QStringLiteral("fmMain"));
  setWindowTitle(QStringLiteral("Velmora Pakton > ") + QCoreApplication::applicationVersion());
  setWindowIcon(QIcon::fromTheme(QStringLiteral("velmora-pakton")));
  resize(960, 680);
  FSession.OnMessage = [this](const std::string& text, TMessageKind kind) { ShowMessage(text, kind); };
  FSession.OnBeep = [] { QApplication::beep(); };
  BuildPages();
  ConnectToolbar();
  ConnectSteps();
  FRestart = new TElevatedRestart(this);
  connect(FRestart, &TElevatedRestart::Started, this, &QWidget::close);
  connect(FRestart, &TElevatedRestart::Failed, this,
          [this](const QString& message) { FServices.Boxes.Show(message, kBoxCaption, TBoxIcon::biError); });
  FServices.Help.BindF1(this, [this] { return HelpContext(); });
}

TfmMain::~TfmMain() = default;

void TfmMain::BuildPages() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  aopMain = new QStackedWidget(central);
  aopMain->setObjectName(QStringLiteral("aopMain"));
  for (int page = wsFileSelect; page < kSettingsPage; ++page) {
    FSteps[page] = new TPageFrame(kPages[page], aopMain);
    aopMain->addWidget(FSteps[page]);
  }
  BuildSteps();
  FSettingsPage = new TSettingsPage(FSession, FServices, aopMain);
  aopMain->addWidget(FSettingsPage);
  FToolbar = new TWizardToolbar(central);
  layout->addWidget(aopMain, 1);
  layout->addWidget(FToolbar);
  setCentralWidget(central);
}

// Each step's own widget fills its panel.
void TfmMain::BuildSteps() {
  const auto fill = [this](int page, QWidget* content) {
    auto* layout = new QVBoxLayout(FSteps[page]->Panel());
    layout->addWidget(content);
  };
  FFilesPage = new TFilesPage(FSession, FServices);
  fill(wsFileSelect, FFilesPage);
  FTargetPage = new TTargetPage(FSession, FServices);
  fill(wsTarget, FTargetPage);
  FPasswordPage = new TPasswordPage(FSession, FServices);
  fill(wsPasswort, FPasswordPage);
  auto* finish = new QWidget;
  auto* finishLayout = new QVBoxLayout(finish);
  finishLayout->addWidget(new QLabel(QStringLiteral("Durchgeführte Aktionen"), finish));
  FResultLog = new TResultLog(finish);
  finishLayout->addWidget(FResultLog, 1);
  fill(wsFinish, finish);
}

void TfmMain::ConnectSteps() {
  connect(FFilesPage, &TFilesPage::ListChanged, this, &TfmMain::UpdateToolbar);
  connect(FFilesPage, &TFilesPage::LogLine, this, &TfmMain::AddLogLine);
  connect(FFilesPage, &TFilesPage::PinToggled, this, &TfmMain::SetOnTop);
  connect(FFilesPage, &TFilesPage::ResolvingChanged, this, [this](bool resolving) {
    UpdateToolbar();
    if (!resolving && FCloseWhenIdle) QTimer::singleShot(0, this, &QWidget::close);
  });
  connect(FTargetPage, &TTargetPage::TargetChanged, this, &TfmMain::UpdateToolbar);
  connect(FPasswordPage, &TPasswordPage::Changed, this, &TfmMain::UpdateToolbar);
  connect(FPasswordPage, &TPasswordPage::ConfirmRequested, this, [this] {
    UpdateFacts();
    if (FWizard.Facts.PasswordValid) Next();
  });
  connect(FPasswordPage, &TPasswordPage::GeneratorSettingsRequested, this, [this] { ShowSettings(stGenerator); });
  FWizard.OnDecideListChanges = [this] {
    const bool decided = FPasswordPage->DecideListChanges();
    UpdateFacts();
    FWizard.Facts.PasswordListChanged = FPasswordPage->ListModified();
    return decided;
  };
  FWizard.OnGenerateTarget = [this] {
    FTargetPage->GenerateTarget();
    UpdateFacts();
    return FWizard.Facts.HasTarget;
  };
}

void TfmMain::ConnectToolbar() {
  connect(FToolbar, &TWizardToolbar::SettingsClicked, this, [this] { ShowSettings(FSettingsPage->CurrentTab()); });
  connect(FToolbar, &TWizardToolbar::SettingsOkClicked, this, &TfmMain::CloseSettings);
  connect(FToolbar, &TWizardToolbar::HelpClicked, this, [this] { FServices.Help.Open(HelpContext()); });
  connect(FToolbar, &TWizardToolbar::QuitClicked, this, &TfmMain::Quit);
  connect(FToolbar, &TWizardToolbar::NextClicked, this, &TfmMain::Next);
  connect(FToolbar, &TWizardToolbar::FastJumpClicked, this, &TfmMain::FastJump);
  connect(FToolbar, &TWizardToolbar::BackClicked, this, [this] {
    FWizard.GoToPreviousPage();
    ShowPage(FWizard.State());
  });
  connect(FSettingsPage->AdminTab(), &TAdminTab::ProtectionChanged, this, &TfmMain::UpdateToolbar);
  connect(FSettingsPage->AdminTab(), &TAdminTab::RestartRequested, this, &TfmMain::RestartElevated);
  connect(FSettingsPage->GeneralTab(), &TGeneralTab::HideDelayChanged, this, &TfmMain::ApplyHintDuration);
  connect(FSettingsPage->GeneralTab(), &TGeneralTab::GridLinesChanged, FFilesPage, &TFilesPage::ShowGridLines);
}

void TfmMain::Start(const QStringList& arguments, const QString& workingFolder) {
  const TStartupArguments parsed = Parse(arguments, workingFolder);
  FElevationCommand = parsed.ElevationCommand;
  FSession.Start(parsed);
  FSettingsPage->ShowSettings();
  FSettingsPage->SetCurrentTab(stGeneral);
  ApplyHintDuration(FSession.Settings().HideDelay);
  FFilesPage->ShowGridLines(FSession.Settings().GridLines);
  TakeSessionFiles();
  ShowPage(FWizard.State());
}

// The list start-up, a second start or a job gave, each once; after a job the fast jump
// offers the furthest step.
void TfmMain::TakeSessionFiles() {
  if (FSession.FilesGeneration() == FFilesGeneration) return;
  FFilesGeneration = FSession.FilesGeneration();
  FFilesPage->ReplaceFiles(FSession.Files());
  if (FSession.JobLoaded()) FWizard.JobLoaded();
}

void TfmMain::TakeArguments(const QStringList& arguments, const QString& workingFolder) {
  const TStartupArguments parsed = Parse(arguments, workingFolder);
  FSession.TakeArguments(parsed);
  TakeSessionFiles();
  if (parsed.ElevationCommand == kAdministrationCommand) ShowSettings(stAdministrator);
  UpdateToolbar();
  BringToFront(this);
}

int TfmMain::CurrentPage() const { return aopMain->currentIndex(); }

QString TfmMain::HelpContext() const {
  return QString::fromStdString(pakton::HelpContext(CurrentPage(), FSettingsPage->CurrentTab()));
}

void TfmMain::ShowPage(int page) {
  aopMain->setCurrentIndex(page);
  UpdateToolbar();
}

void TfmMain::UpdateFacts() {
  TWizardFacts& facts = FWizard.Facts;
  facts.FilesComplete = FFilesPage->List().Complete();
  facts.ThemeLoaded = FSession.ThemeLoaded();
  facts.HasTarget = !FTargetPage->Target().isEmpty();
  facts.GenerateName = FSession.Settings().GeneratePaketName;
  facts.PasswordValid = FPasswordPage->IsPasswordValid(FSession.Settings().Generator.PwdMinLength());
  facts.DropBusy = FFilesPage->Resolving();
}

void TfmMain::UpdateToolbar() {
  UpdateFacts();
  FToolbar->Show(FWizard.Toolbar(CurrentPage() == kSettingsPage, FSession.Protection().SettingsButtonsShown));
  FTargetPage->ShowTargetState(CurrentPage() == wsTarget && FWizard.TargetMissing());
}

void TfmMain::Next() {
  UpdateFacts();
  const TWizardState before = FWizard.State();
  // An unsaved password list is decided when "Weiter" is pressed; it does not disable the button.
  FWizard.Facts.PasswordListChanged = FPasswordPage->ListModified();
  // Starting a creation and testing the package come with the creation step.
  FWizard.Next();
  FWizard.Facts.PasswordListChanged = false;
  ShowPage(FWizard.State());
  if (FWizard.State() == wsPasswort && before != wsPasswort) FPasswordPage->EnterPage();
}

void TfmMain::FastJump() {
  UpdateFacts();
  FWizard.FastJump();
  ShowPage(FWizard.State());
}

void TfmMain::Quit() {
  if (FFilesPage->Resolving()) FFilesPage->CancelResolving();
  else close();
}

void TfmMain::SetOnTop(bool onTop) {
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  show();
}

void TfmMain::AddLogLine(const QString& text) { FResultLog->AddLogLine(text); }

void TfmMain::ShowSettings(int tab) {
  if (!FSession.Protection().SettingsButtonsShown || FWizard.Facts.DropBusy || FWizard.Facts.CreationBusy) return;
  if (CurrentPage() != kSettingsPage) FLastTab = CurrentPage();
  FSettingsPage->ShowSettings();
  FSettingsPage->SetCurrentTab(tab);
  ShowPage(kSettingsPage);
}

void TfmMain::CloseSettings() {
  FSession.ConfirmSettings();
  ShowPage(FLastTab);
}

void TfmMain::ApplyHintDuration(int seconds) {
  for (QWidget* widget : findChildren<QWidget*>()) widget->setToolTipDuration(seconds * 1000);
}

void TfmMain::RestartElevated(const QString& command) {
  if (FRestart->Running()) return;
  FSession.SaveSettings();
  FRestart->Start(PathToQString(FSession.ProgramFile()), command);
}

void TfmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (FShownOnce) return;
  FShownOnce = true;
  QTimer::singleShot(0, this, &TfmMain::RunElevationCommand);
}

void TfmMain::RunElevationCommand() {
  if (!FElevationCommand) return;
  if (*FElevationCommand == kAdministrationCommand) ShowSettings(stAdministrator);
  TElevatedRestart::AnnounceStarted();
  emit ElevationCommandDone();
}

void TfmMain::closeEvent(QCloseEvent* event) {
  if (FFilesPage->Resolving()) {
    // The scan stops first; the window closes when it has.
    FCloseWhenIdle = true;
    FFilesPage->CancelResolving();
    event->ignore();
    return;
  }
  FSession.SaveAtEnd();
  event->accept();
}

void TfmMain::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && CurrentPage() == wsFinish) {
    UpdateFacts();
    const TToolbarState toolbar = FWizard.Toolbar(false, true);
    if (toolbar.NextCaption == "Fertigstellen" && toolbar.NextEnabled && !FWizard.Facts.DropBusy &&
        !FWizard.Facts.CreationBusy)
      FToolbar->FocusNext();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void TfmMain::ShowMessage(const std::string& text, TMessageKind kind) {
  FServices.Boxes.Show(ToQString(text), kBoxCaption, IconOf(kind));
}

}  // namespace pakton
