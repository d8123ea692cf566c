/*
 * Runs the main window of the package wizard: it builds the step pages, the settings page and the
 * toolbar and connects them to the session, the wizard logic and the creation worker. The pages
 * hold what the user entered, UpdateFacts condenses that into FWizard.Facts, and FWizard decides
 * from these facts which buttons work, which page follows and which action is due. Files and jobs
 * arrive through FSession and are spread over the pages by TakeSessionFiles and ApplyJob.
 * CreationInputs gathers the pages again for a run or for saving a job. Creation and the scan of
 * dropped files go on beside the window, so closing it waits for them.
 */
#include "creator/UVMSelfdecryptor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLocale>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "creator/AdminTab.h"
#include "creator/CloudChoice.h"
#include "creator/CloudWindow.h"
#include "creator/CreationWorker.h"
#include "creator/ElevatedRestart.h"
#include "creator/FilesPage.h"
#include "creator/FinishPage.h"
#include "creator/GeneralTab.h"
#include "creator/InfoTextTab.h"
#include "creator/MessagePage.h"
#include "creator/PageFrame.h"
#include "creator/QuestionTab.h"
#include "creator/PasswordPage.h"
#include "creator/ResultLog.h"
#include "creator/SettingsPage.h"
#include "creator/StartupArguments.h"
#include "creator/TargetPage.h"
#include "creator/ThemePage.h"
#include "creator/VoiceNoteTab.h"
#include "creator/WizardToolbar.h"
#include "creator/JobApply.h"
#include "creator/ThemePackInstaller.h"
#include "documents/RtfReader.h"
#include "gui/InputBoxes.h"
#include "gui/Processes.h"
#include "gui/QtConvert.h"
#include "gui/SingleInstance.h"
#include "platform/Shell.h"

namespace pakton {

namespace {

// Opens the administrator tab, both as a command carried over a restart and when it arrives
// through TakeArguments.
constexpr const char* kAdministrationCommand = "adm";
constexpr const char* kJobFilter = "Jobdateien (*.jsd)|*.jsd";
constexpr const char* kJobSaveFilter = "Jobdatei(*.jsd)|*.jsd";

// The folder comes from the caller and not from this process, because arguments handed over later
// bring their own working folder.
TStartupArguments Parse(const QStringList& arguments, const QString& workingFolder) {
  std::vector<std::string> parsed;
  for (const QString& argument : arguments) parsed.push_back(ToPath(argument).string());
  return ParseStartupArguments(parsed, ToPath(workingFolder));
}

// The error case leaves the switch on purpose, so a value outside the enumeration gets the error
// icon too. Without a default label the compiler can point out a newly added kind.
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
  // Set before the pages are built, so a message the session raises during construction already
  // reaches the user.
  FSession.OnMessage = [this](const std::string& text, TMessageKind kind) { ShowMessage(text, kind); };
  FSession.OnBeep = [] { QApplication::beep(); };
  // The Connect methods use the page pointers set here, so the pages have to be built first.
  BuildPages();
  ConnectToolbar();
  ConnectSteps();
  ConnectCreation();
  ConnectJobs();
  FRestart = new TElevatedRestart(this);
  // Once the restarted program is running this window closes through closeEvent, which saves the
  // session.
  connect(FRestart, &TElevatedRestart::Started, this, &QWidget::close);
  connect(FRestart, &TElevatedRestart::Failed, this,
          [this](const QString& message) { FServices.Boxes.Show(message, kBoxCaption, TBoxIcon::biError); });
  // The context is worked out when help is asked for, so it follows the current page and settings
  // tab.
  FServices.Help.BindF1(this, [this] { return HelpContext(); });
}

TfmMain::~TfmMain() = default;

void TfmMain::BuildPages() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  aopMain = new QStackedWidget(central);
  aopMain->setObjectName(QStringLiteral("aopMain"));
  // The order of adding is a rule: CurrentPage returns the stack index, and it is compared
  // directly with page constants such as wsTarget and kSettingsPage. The steps go in by ascending
  // number and the settings page comes after them; a widget inserted between them would shift
  // these comparisons.
  for (int page = wsFileSelect; page < kSettingsPage; ++page) {
    FSteps[page] = new TPageFrame(kPages[page], aopMain);
    aopMain->addWidget(FSteps[page]);
  }
  BuildSteps();
  FSettingsPage = new TSettingsPage(FSession, FServices, aopMain);
  aopMain->addWidget(FSettingsPage);
  // The toolbar sits outside the stack and so stays visible on the steps and on the settings page.
  FToolbar = new TWizardToolbar(central);
  layout->addWidget(aopMain, 1);
  layout->addWidget(FToolbar);
  setCentralWidget(central);
}

// Each step's own widget fills its panel.
void TfmMain::BuildSteps() {
  // The pages are created without a parent; adding one to the panel's layout makes the panel its
  // parent, which then deletes it.
  const auto fill = [this](int page, QWidget* content) {
    auto* layout = new QVBoxLayout(FSteps[page]->Panel());
    layout->addWidget(content);
  };
  FFilesPage = new TFilesPage(FSession, FServices);
  fill(wsFileSelect, FFilesPage);
  FThemePage = new TThemePage(FSession, FServices);
  fill(wsTheme, FThemePage);
  FMessagePage = new TMessagePage(FSession, FServices);
  fill(wsEncryptedMessage, FMessagePage);
  FTargetPage = new TTargetPage(FSession, FServices);
  fill(wsTarget, FTargetPage);
  FPasswordPage = new TPasswordPage(FSession, FServices);
  fill(wsPasswort, FPasswordPage);
  FFinishPage = new TFinishPage(FServices);
  // A shortcut to the log inside the finish page, which AddLogLine writes to for the file scan as
  // well as for the creation run.
  FResultLog = FFinishPage->Log();
  fill(wsFinish, FFinishPage);
}

void TfmMain::ConnectSteps() {
  FSettingsPage->AdminTab()->DropResolving = [this] { return FFilesPage->Resolving(); };
  connect(FFilesPage, &TFilesPage::ListChanged, this, &TfmMain::UpdateToolbar);
  connect(FFilesPage, &TFilesPage::LogLine, this, &TfmMain::AddLogLine);
  connect(FFilesPage, &TFilesPage::PinToggled, this, &TfmMain::SetOnTop);
  // This is the second half of a close put off by closeEvent. The zero timer lets the files page
  // finish emitting its signal before the window goes.
  connect(FFilesPage, &TFilesPage::ResolvingChanged, this, [this](bool resolving) {
    UpdateToolbar();
    if (!resolving && FCloseWhenIdle) QTimer::singleShot(0, this, &QWidget::close);
  });
  connect(FTargetPage, &TTargetPage::TargetChanged, this, &TfmMain::UpdateToolbar);
  connect(FTargetPage, &TTargetPage::RecipientSystemChanged, this,
          [this](TRecipientSystem system) { FSession.SetRecipientSystem(system); });
  connect(FThemePage, &TThemePage::ThemeChanged, this, &TfmMain::UpdateToolbar);
  connect(FPasswordPage, &TPasswordPage::Changed, this, &TfmMain::UpdateToolbar);
  // Confirming in the password page acts like the next button, but only if the password is valid
  // by freshly read facts.
  connect(FPasswordPage, &TPasswordPage::ConfirmRequested, this, [this] {
    UpdateFacts();
    if (FWizard.Facts.PasswordValid) Next();
  });
  connect(FPasswordPage, &TPasswordPage::GeneratorSettingsRequested, this, [this] { ShowSettings(stGenerator); });
  // UpdateFacts does not touch PasswordListChanged, so it is read separately after the decision,
  // which may have saved or dropped the changes. The result tells the wizard whether a decision
  // was made.
  FWizard.OnDecideListChanges = [this] {
    const bool decided = FPasswordPage->DecideListChanges();
    UpdateFacts();
    FWizard.Facts.PasswordListChanged = FPasswordPage->ListModified();
    return decided;
  };
  // The facts are read again after generating, so the answer reflects whether the target page
  // really has a name now.
  FWizard.OnGenerateTarget = [this] {
    FTargetPage->GenerateTarget();
    UpdateFacts();
    return FWizard.Facts.HasTarget;
  };
}

void TfmMain::ConnectToolbar() {
  // Opens the settings on the tab that was last in use.
  connect(FToolbar, &TWizardToolbar::SettingsClicked, this, [this] { ShowSettings(FSettingsPage->CurrentTab()); });
  connect(FToolbar, &TWizardToolbar::SettingsOkClicked, this, &TfmMain::CloseSettings);
  connect(FToolbar, &TWizardToolbar::HelpClicked, this, [this] { FServices.Help.Open(HelpContext()); });
  connect(FToolbar, &TWizardToolbar::QuitClicked, this, &TfmMain::Quit);
  connect(FToolbar, &TWizardToolbar::NextClicked, this, &TfmMain::Next);
  connect(FToolbar, &TWizardToolbar::FastJumpClicked, this, &TfmMain::FastJump);
  // The wizard chooses the previous step first; ShowPage then only displays the state it has
  // settled on.
  connect(FToolbar, &TWizardToolbar::BackClicked, this, [this] {
    FWizard.GoToPreviousPage();
    ShowPage(FWizard.State());
  });
  connect(FSettingsPage->AdminTab(), &TAdminTab::ProtectionChanged, this, &TfmMain::UpdateToolbar);
  connect(FSettingsPage->AdminTab(), &TAdminTab::RestartRequested, this, &TfmMain::RestartElevated);
  connect(FSettingsPage->GeneralTab(), &TGeneralTab::HideDelayChanged, this, &TfmMain::ApplyHintDuration);
  connect(FSettingsPage->GeneralTab(), &TGeneralTab::GridLinesChanged, FFilesPage, &TFilesPage::ShowGridLines);
}

// The session has to take the arguments first, because the pages then display its theme, settings
// and recipient system. With a loaded job, ApplyJob brings in the files and picks the page itself;
// otherwise the list is taken here and the wizard's current step is shown.
void TfmMain::Start(const QStringList& arguments, const QString& workingFolder) {
  const TStartupArguments parsed = Parse(arguments, workingFolder);
  // Only stored here; RunElevationCommand carries it out after the window has first been shown.
  FElevationCommand = parsed.ElevationCommand;
  FSession.Start(parsed);
  FThemePage->ShowThemeInfo();
  FMessagePage->UpdateStorageFolder();
  FSettingsPage->ShowSettings();
  FSettingsPage->SetCurrentTab(stGeneral);
  ApplyHintDuration(FSession.Settings().HideDelay);
  FFilesPage->ShowGridLines(FSession.Settings().GridLines);
  FTargetPage->SetRecipientSystem(FSession.RecipientSystem());
  if (FSession.JobLoaded()) {
    ApplyJob();
    return;
  }
  TakeSessionFiles();
  ShowPage(FWizard.State());
}

// The list start-up, a second start or a job gave, each once; after a job the fast jump
// offers the furthest step.
void TfmMain::TakeSessionFiles() {
  // The generation number keeps a list from being taken twice. If the page took generation 1 and
  // the session is at 2, the list is replaced and 2 is noted; a further call finds 2 on both sides
  // and leaves the page's list alone, including what the user has changed in it since.
  if (FSession.FilesGeneration() == FFilesGeneration) return;
  FFilesGeneration = FSession.FilesGeneration();
  FFilesPage->ReplaceFiles(FSession.Files());
  if (FSession.JobLoaded()) FWizard.JobLoaded();
}

void TfmMain::TakeArguments(const QStringList& arguments, const QString& workingFolder) {
  const TStartupArguments parsed = Parse(arguments, workingFolder);
  // JobLoaded could still be true from an earlier job, so the generation from before the call is
  // what shows whether this call brought a new list.
  const unsigned before = FSession.FilesGeneration();
  FSession.TakeArguments(parsed);
  FThemePage->ShowThemeInfo();
  // A job that loaded replaced the list.
  if (parsed.JobFile && FSession.FilesGeneration() != before) ApplyJob();
  // After ApplyJob this does nothing, since the list has been taken already; it matters for
  // arguments that bring files without a job.
  TakeSessionFiles();
  if (parsed.ElevationCommand == kAdministrationCommand) ShowSettings(stAdministrator);
  UpdateToolbar();
  BringToFront(this);
}

int TfmMain::CurrentPage() const { return aopMain->currentIndex(); }

QString TfmMain::HelpContext() const {
  return QString::fromStdString(pakton::HelpContext(CurrentPage(), FSettingsPage->CurrentTab()));
}

// Every change of page made here also renews the toolbar, whose buttons depend on the page shown.
void TfmMain::ShowPage(int page) {
  aopMain->setCurrentIndex(page);
  UpdateToolbar();
}

// Facts are a snapshot and do not follow the pages by themselves, so code that asks the wizard for
// a decision calls this first. PasswordListChanged is left out on purpose; Next and the list
// decision set it.
void TfmMain::UpdateFacts() {
  TWizardFacts& facts = FWizard.Facts;
  facts.FilesComplete = FFilesPage->List().Complete();
  facts.ThemeLoaded = FSession.ThemeLoaded();
  facts.HasTarget = !FTargetPage->Target().isEmpty();
  facts.GenerateName = FSession.Settings().GeneratePaketName;
  facts.PasswordValid = FPasswordPage->IsPasswordValid(FSession.Settings().Generator.PwdMinLength());
  facts.DropBusy = FFilesPage->Resolving();
  // The pointer is tested first because the worker is made only after the toolbar and the steps
  // have been connected.
  facts.CreationBusy = FCreation && FCreation->Running();
  facts.Mailing = FTargetPage->Mail().has_value();
}

void TfmMain::UpdateToolbar() {
  UpdateFacts();
  FToolbar->Show(FWizard.Toolbar(CurrentPage() == kSettingsPage, FSession.Protection().SettingsButtonsShown));
  // The storage place blinks only while its own step is on screen; on another page this call stops
  // it.
  FTargetPage->ShowTargetState(CurrentPage() == wsTarget && FWizard.TargetMissing());
}

void TfmMain::Next() {
  UpdateFacts();
  // The state before the step tells entering a page from staying on it, which decides about
  // clearing the result and entering the password page.
  const TWizardState before = FWizard.State();
  // An unsaved password list is decided when "Weiter" is pressed; it does not disable the button.
  FWizard.Facts.PasswordListChanged = FPasswordPage->ListModified();
  const TWizardAction action = FWizard.Next();
  // Taken back before ShowPage renews the toolbar, so unsaved list changes count only during the
  // call of FWizard.Next.
  FWizard.Facts.PasswordListChanged = false;
  // Only on entering the finish step: another press there starts or tests a package, and the
  // result already shown must not be cleared by it.
  if (FWizard.State() == wsFinish && before != wsFinish) FFinishPage->ResetResult();
  ShowPage(FWizard.State());
  if (FWizard.State() == wsPasswort && before != wsPasswort) FPasswordPage->EnterPage();
  // Comes last, so a creation run starts when its page is already displayed.
  Perform(action);
}

// Follows the course of Next, but does not hand unsaved password list changes to the wizard.
void TfmMain::FastJump() {
  UpdateFacts();
  const TWizardState before = FWizard.State();
  const TWizardAction action = FWizard.FastJump();
  if (FWizard.State() == wsFinish && before != wsFinish) FFinishPage->ResetResult();
  ShowPage(FWizard.State());
  Perform(action);
}

void TfmMain::Perform(TWizardAction action) {
  switch (action) {
    case TWizardAction::waStartCreation: StartCreation(); break;
    case TWizardAction::waTest: TestPackage(); break;
    case TWizardAction::waNone: break;
  }
}

// One press does one thing: it stops a run, or else a scan, or else closes the window.
// FCloseWhenIdle is not set here, so after a cancel by this button the window stays open and a
// further press is needed to close it.
void TfmMain::Quit() {
  if (FCreation->Running()) FCreation->Cancel();
  else if (FFilesPage->Resolving()) FFilesPage->CancelResolving();
  else close();
}

void TfmMain::SetOnTop(bool onTop) {
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  // Changing a window flag makes Qt hide the window, so it has to be shown again. That raises
  // another showEvent, which FShownOnce holds off from repeating the start command.
  show();
}

void TfmMain::AddLogLine(const QString& text) { FResultLog->AddLogLine(text); }

void TfmMain::ShowSettings(int tab) {
  // Uses the busy facts as last updated, so the settings stay shut during a scan or a creation
  // run.
  if (!FSession.Protection().SettingsButtonsShown || FWizard.Facts.DropBusy || FWizard.Facts.CreationBusy) return;
  // Remembered only when coming from a step. If the settings are already open, storing their own
  // page would make CloseSettings return to the settings.
  if (CurrentPage() != kSettingsPage) FLastTab = CurrentPage();
  FSettingsPage->ShowSettings();
  FSettingsPage->SetCurrentTab(tab);
  ShowPage(kSettingsPage);
}

void TfmMain::CloseSettings() {
  // The settings are confirmed before the message page reads its storage folder again, so that it
  // shows the new one.
  FSession.ConfirmSettings();
  FMessagePage->UpdateStorageFolder();
  ShowPage(FLastTab);
}

void TfmMain::ApplyHintDuration(int seconds) {
  // Qt wants milliseconds, so a delay of 5 becomes 5000. It reaches the widgets that exist at this
  // moment; those made later keep their own value until the next call.
  for (QWidget* widget : findChildren<QWidget*>()) widget->setToolTipDuration(seconds * 1000);
}

void TfmMain::RestartElevated(const QString& command) {
  if (FRestart->Running()) return;
  // Saved before the second process starts, so that it can read the settings as they are now.
  FSession.SaveSettings();
  FRestart->Start(PathToQString(FSession.ProgramFile()), command);
}

void TfmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A window can be shown more than once, for example by SetOnTop, but the start command must run
  // once.
  if (FShownOnce) return;
  FShownOnce = true;
  // The zero timer runs the command from the event loop, after this event is done, so its boxes
  // and dialogs have a shown window behind them.
  QTimer::singleShot(0, this, &TfmMain::RunElevationCommand);
}

void TfmMain::RunElevationCommand() {
  if (!FElevationCommand) return;
  if (*FElevationCommand == kAdministrationCommand) ShowSettings(stAdministrator);
  // The two packs have different commands, tls and tlp, so at most one download starts; the
  // administration command matches neither.
  for (const TThemePack pack : {TThemePack::tpStandard, TThemePack::tpPro})
    if (*FElevationCommand == ThemePackCommand(pack)) FSettingsPage->GeneralTab()->ThemePacks()->Install(pack);
  // Reached for an unknown command as well, but not without a command: an ordinary start returns
  // above and announces nothing.
  TElevatedRestart::AnnounceStarted();
  emit ElevationCommandDone();
}

// Closing takes two passes while work is going on. The first cancels it, sets FCloseWhenIdle and
// refuses the event; CreationFinished or ResolvingChanged later calls close again. That second
// pass checks both kinds of work afresh and saves the session only when neither is running.
void TfmMain::closeEvent(QCloseEvent* event) {
  if (FCreation->Running()) {
    // The run stops first; the window closes when it has.
    FCloseWhenIdle = true;
    FCreation->Cancel();
    event->ignore();
    return;
  }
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
  // On the finish step Enter does not press the button but only moves the focus to it, so a run
  // takes a second, deliberate key press. The key is used up here even when the button is not
  // ready.
  if (enter && CurrentPage() == wsFinish) {
    UpdateFacts();
    // The finish step is on screen, so the settings page is passed as not shown.
    const TToolbarState toolbar = FWizard.Toolbar(false, true);
    // The caption tells which action the button stands for at the moment, so changing this text in
    // the wizard means changing it here too.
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

void TfmMain::ConnectCreation() {
  FCreation = new TCreationWorker(this);
  // Keeps theme packs from being installed during a run, since the installer counts a running
  // creation as busy.
  FSettingsPage->GeneralTab()->ThemePacks()->CreationRunning = [this] { return FCreation->Running(); };
  FOwnStarter = std::make_unique<TQtProcessStarter>();
  // TestPackage goes through FStarter; FOwnStarter only keeps the object alive.
  FStarter = FOwnStarter.get();
  connect(FCreation, &TCreationWorker::Processing, FFinishPage, &TFinishPage::ShowProcessing);
  connect(FCreation, &TCreationWorker::Action, FFinishPage, &TFinishPage::ShowAction);
  connect(FCreation, &TCreationWorker::LogLine, this, &TfmMain::AddLogLine);
  connect(FCreation, &TCreationWorker::Counters, FFinishPage, &TFinishPage::ShowCounters);
  connect(FCreation, &TCreationWorker::Progress, FFinishPage, &TFinishPage::ShowProgress);
  connect(FCreation, &TCreationWorker::FileDone, FFinishPage, &TFinishPage::FileDone);
  connect(FCreation, &TCreationWorker::Finished, this, &TfmMain::CreationFinished);
  FCloud = new TCloudWindow(this, FServices, FSession);
  // The folder is taken from the run's result and not from the target page, which the user may
  // have changed by then.
  connect(FCreation, &TCreationWorker::CloudLink, this, [this](const QString& link) {
    FFinishPage->ShowCloudLink(link, FCreation->Result().Output.parent_path());
  });
  connect(FTargetPage->Cloud(), &TCloudChoice::AuthoriseClicked, FCloud, &TCloudWindow::Authorise);
}

// Collects the state of the pages in one value, used both for a run and for saving a job. What is
// put in here must therefore suit both, and a new page option has to be added here to reach
// either.
TPackageCreationInputs TfmMain::CreationInputs() const {
  const TCreatorSettings& settings = FSession.Settings();
  TPackageCreationInputs inputs;
  inputs.Extractor = FSession.Extractor(FTargetPage->RecipientSystem());
  // Copied out of the session, so loading another theme later does not change inputs already
  // gathered.
  inputs.Theme = *FSession.Theme();
  inputs.ThemeFile = FSession.ThemeFile();
  inputs.Target = ToPath(FTargetPage->Target());
  inputs.SourceFiles = FFilesPage->List().Paths();
  inputs.SavePathInfo = FTargetPage->SavePathInfo();
  inputs.RelativePaths = FTargetPage->RelativePaths();
  for (const QString& password : FPasswordPage->Passwords()) inputs.Passwords.emplace_back(ToUtf8(password));
  const QString password = FPasswordPage->Password().trimmed();
  // The password list has priority and the single field counts only when it is empty. Two listed
  // passwords and a filled field give two passwords; an empty list and a field of \" abc \" give
  // the one password \"abc\"; a field of blanks gives none.
  if (inputs.Passwords.empty() && !password.isEmpty()) inputs.Passwords.emplace_back(ToUtf8(password));
  inputs.InfoTextRtf = FThemePage->InfoText()->InfoRtf();
  inputs.Question = ToUtf8(FThemePage->Question()->Question());
  // A voice file deleted since it was chosen is left out, and the other inputs are kept.
  if (const QString wave = FThemePage->VoiceNote()->VoiceFile(); !wave.isEmpty() && QFileInfo::exists(wave))
    inputs.WaveFile = ToUtf8(wave);
  if (auto message = FMessagePage->MessageRtf()) inputs.MessageRtf = TSecretString(*message);
  inputs.FilesNotToCompress = settings.Kompression;
  inputs.UseNotToCompressList = settings.KompressionsStatus;
  inputs.StartAfterInstall = FFilesPage->List().ExecuteFile();
  inputs.IsInstaller = FFilesPage->List().Installer();
  inputs.Output = FTargetPage->OutputForm();
  inputs.Signing = {settings.Sign, settings.SignTool, settings.SignCommand};
  inputs.Cloud = FTargetPage->Cloud()->Service();
  inputs.SaveQrPicture = settings.AutoGenerateQR;
  inputs.Mail = FTargetPage->Mail();
  inputs.UsageLog = FSession.UsageLog();
  // Follows the user's locale: the first character of the separator, a comma in German.
  inputs.DecimalSeparator = QLocale().decimalPoint().at(0).toLatin1();
  return inputs;
}

// The wizard and the finish page are set to a new run before the worker starts, so its first
// signals meet a cleared page. The cloud setup also has to be handed over before Start.
void TfmMain::StartCreation() {
  if (FCreation->Running()) return;
  FWizard.CreationStarted();
  FFinishPage->RunStarted();
  FCreation->UseCloud(FCloud->CreationSetup());
  // Remembered for TestPackage, because the choice on the target page can change after the package
  // has been made.
  FOutputSystem = FTargetPage->RecipientSystem();
  FCreation->Start(CreationInputs());
  // Renewed after Start, so the busy state of the worker shows in the buttons.
  UpdateToolbar();
}

void TfmMain::CreationFinished() {
  const TPackageCreationResult& result = FCreation->Result();
  // A failed or cancelled run may leave no file, and then no output is offered.
  if (!result.Output.empty() && std::filesystem::exists(result.Output)) FFinishPage->ShowOutput(result.Output);
  FFinishPage->RunEnded(result.Outcome);
  // Only a failure brings this box; another outcome is left to RunEnded on the finish page.
  if (result.Outcome == TCreationOutcome::coFailed)
    FServices.Boxes.Show(QStringLiteral("Fehler beim Erstellen des Pakets!"), kBoxCaption, TBoxIcon::biError);
  if (result.NoMailClient) FServices.Boxes.Show(ToQString(kNoMailClient), kBoxCaption, TBoxIcon::biError);
  // The wizard gets current facts before it learns how the run ended, and the toolbar is drawn
  // from the state that results.
  UpdateFacts();
  FWizard.CreationEnded(result.Succeeded());
  UpdateToolbar();
  // Completes a close that was refused during the run; the timer lets the worker's signal return
  // before the window closes.
  if (FCloseWhenIdle) QTimer::singleShot(0, this, &QWidget::close);
}

// The package as the recipient gets it: a program for this system runs until it ends, any
// other form or system opens in the application the desktop has for it.
void TfmMain::TestPackage() {
  if (FTest && FTest->Running()) return;
  const std::filesystem::path output = FFinishPage->Output();
  // With an error code the exists test reports trouble as false and does not throw.
  std::error_code error;
  // With no package left to open, the test counts as done, so the wizard does not wait for it.
  if (output.empty() || !std::filesystem::exists(output, error)) {
    FWizard.TestDone();
    UpdateToolbar();
    return;
  }
  // A program opened through the desktop gives no process to watch, so the test is done as soon as
  // it is opened. The comparison is exact: a package ending in .EXE takes this way too.
  if (output.extension() != ".exe" || FOutputSystem != TRecipientSystem::rsLinux) {
    ShellOpen(output.string());
    FWizard.TestDone();
    UpdateToolbar();
    return;
  }
  FTest = FStarter->Start(PathToQString(output), {});
  // For a program started directly, the test is done only when it ends; until then the check at
  // the top turns away a second one.
  FTest->OnFinished = [this](int) {
    FWizard.TestDone();
    UpdateToolbar();
  };
}

void TfmMain::ConnectJobs() {
  connect(FFilesPage, &TFilesPage::LoadJobClicked, this, &TfmMain::LoadJobByDialog);
  // A job from the history passes false and one from the dialog true, which makes LoadJob pick
  // between the session's LoadJob and OpenJob.
  connect(FFilesPage, &TFilesPage::HistoryJobChosen, this, [this](const QString& file) { LoadJob(file, false); });
  connect(FFilesPage, &TFilesPage::ClearHistoryClicked, this, [this] {
    // The session's history is cleared first and the page then filled from it, so both agree.
    FSession.History().Clear();
    ShowJobHistory();
  });
  connect(FFinishPage, &TFinishPage::SaveJobClicked, this, &TfmMain::SaveJob);
  connect(FSettingsPage->GeneralTab(), &TGeneralTab::RestartRequested, this, &TfmMain::RestartElevated);
  connect(FSettingsPage->AdminTab(), &TAdminTab::SettingsImported, this, &TfmMain::SettingsImported);
  ShowJobHistory();
}

void TfmMain::ShowJobHistory() {
  QStringList paths;
  for (const std::string& path : FSession.History().ExistingPaths()) paths << ToQString(path);
  FFilesPage->SetJobHistory(paths);
}

void TfmMain::LoadJobByDialog() {
  const auto file = FServices.Dialogs.OpenFile(QStringLiteral("Jobdatei laden"),
                                               PathToQString(FSession.Folders().PersonalFolder),
                                               QString::fromUtf8(kJobFilter));
  if (file && !file->isEmpty()) LoadJob(*file, true);
}

// A job that does not read completely is reported by the session and changes nothing.
void TfmMain::LoadJob(const QString& file, bool remember) {
  if (!(remember ? FSession.OpenJob(ToPath(file)) : FSession.LoadJob(ToPath(file)))) return;
  // The history is read again before the job reaches the pages, so the list on the files page is
  // up to date.
  ShowJobHistory();
  ApplyJob();
}

// Spreads a job the session has already loaded over the pages, then lets the wizard choose the
// step. The pages must be filled first, because the facts behind that choice are read from them.
void TfmMain::ApplyJob() {
  const TAppliedJob plan = FSession.PlanLoadedJob(ToUtf8(QCoreApplication::applicationVersion()));
  const TSDFJobEx& job = FSession.Job();
  // The files have to be in the list before one of them can be marked for execution.
  TakeSessionFiles();
  FFilesPage->MarkExecuteFile(plan.FileToExecute, plan.IsInstaller);
  FThemePage->ShowThemeInfo();
  FTargetPage->ApplyJob(ToQString(plan.Target), plan.SavePathInfo, plan.RelativePaths, plan.Output, plan.Mail,
                        {job.MailTo(), job.MailCC(), job.MailBCC(), job.MailSubject(), job.MailBody()});
  FPasswordPage->ApplyJobPasswords(ToQString(plan.Passwords.Field), plan.Passwords.List);
  if (!plan.InfoTextFile.empty()) {
    try {
      FThemePage->InfoText()->SetInfoText(LoadRtfFile(plan.InfoTextFile));
    } catch (const std::exception&) {
      // the info text stays as it was
    }
  }
  FThemePage->Question()->SetQuestion(ToQString(plan.Question));
  FThemePage->VoiceNote()->SetVoiceFile(ToQString(plan.WaveFile));
  setWindowTitle(ToQString(plan.Caption));
  FTargetPage->Cloud()->SetService(plan.CloudUpload);
  // Only now do the pages hold the job's target and passwords, so the facts are renewed before the
  // wizard works out how far it can go.
  UpdateFacts();
  FWizard.JobLoaded();
  std::string name;
  const int furthest = FWizard.FurthestPage(name);
  // The last argument answers which steps count as complete: with a furthest step of 3, steps
  // below 3 do and step 3 itself does not.
  const int page = FastJumpPage(FSession.Settings().Fastjump, furthest, FWizard.State(),
                                [furthest](int step) { return step < furthest; });
  FWizard.JumpTo(static_cast<TWizardState>(page));
  ShowPage(FWizard.State());
  // Missing files do not stop the job; the user is asked once the page is displayed, and the list
  // appears only after a yes.
  if (plan.Missing.empty()) return;
  if (FServices.Boxes.AskYesNo(QString::fromUtf8(kMissingJobFilesQuestion), kBoxCaption, TBoxIcon::biError))
    FServices.Boxes.Show(ToQString(MissingFilesText(plan.Missing)), kBoxCaption, TBoxIcon::biInformation);
}

void TfmMain::SaveJob() {
  // The input boxes are made at the first save; if FInputs is already set, it is used as it is.
  if (!FInputs) {
    FOwnInputs = std::make_unique<TQtInputBoxes>(this);
    FInputs = FOwnInputs.get();
  }
  const auto answer = FInputs->InputText(QString::fromUtf8(kJobNamePrompt), QString::fromUtf8(kJobNameLabel),
                                         ToQString(FSession.Job().Jobname()));
  // No answer means the name prompt was cancelled, and nothing is saved.
  if (!answer) return;
  const QString name = ToQString(JobNameOf(ToUtf8(*answer)));
  // A job that came from a file is offered for saving next to that file, a new one in the personal
  // folder. The name Backup is proposed there as Backup.jsd.
  const std::filesystem::path folder = FSession.JobFile().empty()
                                           ? FSession.Folders().PersonalFolder
                                           : std::filesystem::path(FSession.JobFile()).parent_path();
  const auto file = FServices.Dialogs.SaveFile(QStringLiteral("Speichern der Jobdatei"),
                                               PathToQString(folder / ToPath(name + QStringLiteral(".jsd"))),
                                               QString::fromUtf8(kJobSaveFilter), QStringLiteral("jsd"));
  if (!file || file->isEmpty()) return;
  const TPackageCreationInputs pages = CreationInputs();
  // The passwords go into the job according to the choice on the finish page. The history is shown
  // again only if saving succeeded.
  if (FSession.SaveJob(ToPath(*file), ToUtf8(name), JobSaveInputsOf(pages, FFinishPage->IncludePassword()),
                      pages.InfoTextRtf))
    ShowJobHistory();
}

// The settings a file brought: every page shows them, the theme with them.
void TfmMain::SettingsImported() {
  // Repeats the display part of Start without selecting a tab, so the administrator stays on the
  // tab the import was started from.
  FSettingsPage->ShowSettings();
  FTargetPage->SetRecipientSystem(FSession.RecipientSystem());
  FThemePage->ShowThemeInfo();
  FMessagePage->UpdateStorageFolder();
  ApplyHintDuration(FSession.Settings().HideDelay);
  FFilesPage->ShowGridLines(FSession.Settings().GridLines);
  UpdateToolbar();
}

}  // namespace pakton
