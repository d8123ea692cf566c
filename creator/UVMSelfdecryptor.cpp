#include "creator/UVMSelfdecryptor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "creator/AdminTab.h"
#include "creator/ElevatedRestart.h"
#include "creator/GeneralTab.h"
#include "creator/PageFrame.h"
#include "creator/SettingsPage.h"
#include "creator/StartupArguments.h"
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
  FSettingsPage = new TSettingsPage(FSession, FServices, aopMain);
  aopMain->addWidget(FSettingsPage);
  FToolbar = new TWizardToolbar(central);
  layout->addWidget(aopMain, 1);
  layout->addWidget(FToolbar);
  setCentralWidget(central);
}

void TfmMain::ConnectToolbar() {
  connect(FToolbar, &TWizardToolbar::SettingsClicked, this, [this] { ShowSettings(FSettingsPage->CurrentTab()); });
  connect(FToolbar, &TWizardToolbar::SettingsOkClicked, this, &TfmMain::CloseSettings);
  connect(FToolbar, &TWizardToolbar::HelpClicked, this, [this] { FServices.Help.Open(HelpContext()); });
  connect(FToolbar, &TWizardToolbar::QuitClicked, this, &QWidget::close);
  connect(FSettingsPage->AdminTab(), &TAdminTab::ProtectionChanged, this, &TfmMain::UpdateToolbar);
  connect(FSettingsPage->AdminTab(), &TAdminTab::RestartRequested, this, &TfmMain::RestartElevated);
  connect(FSettingsPage->GeneralTab(), &TGeneralTab::HideDelayChanged, this, &TfmMain::ApplyHintDuration);
}

void TfmMain::Start(const QStringList& arguments, const QString& workingFolder) {
  const TStartupArguments parsed = Parse(arguments, workingFolder);
  FElevationCommand = parsed.ElevationCommand;
  FSession.Start(parsed);
  FSettingsPage->ShowSettings();
  FSettingsPage->SetCurrentTab(stGeneral);
  ApplyHintDuration(FSession.Settings().HideDelay);
  ShowPage(wsFileSelect);
}

void TfmMain::TakeArguments(const QStringList& arguments, const QString& workingFolder) {
  const TStartupArguments parsed = Parse(arguments, workingFolder);
  FSession.TakeArguments(parsed);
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

void TfmMain::UpdateToolbar() {
  FToolbar->Show(StartToolbar(CurrentPage() == kSettingsPage, FSession.Protection().SettingsButtonsShown));
}

void TfmMain::ShowSettings(int tab) {
  if (!FSession.Protection().SettingsButtonsShown) return;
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
  FSession.SaveAtEnd();
  event->accept();
}

void TfmMain::ShowMessage(const std::string& text, TMessageKind kind) {
  FServices.Boxes.Show(ToQString(text), kBoxCaption, IconOf(kind));
}

}  // namespace pakton
