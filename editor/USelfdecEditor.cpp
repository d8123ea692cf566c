/*
 * Wires the editor's window together and runs its life from start to close. The document is the
 * shared state: the pages and the tool runner edit it, the mock-up is repainted after edits, and
 * the theme bar's commands load, save or preview it. The logo is held by the logo page, so loading
 * and saving must handle it beside the document. Construction has a fixed order, services first,
 * then pages, then the objects that refer to both; Startup comes after that. Whatever would
 * replace or drop changes asks first and stops when the user cancels or the save fails.
 */
#include "editor/USelfdecEditor.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <unistd.h>

#include <chrono>
#include <exception>
#include <system_error>

#include "creation/ShippedThemes.h"
#include "creation/ThemeFolders.h"
#include "editor/EditorDefaults.h"
#include "editor/EditorSettings.h"
#include "editor/EditorTitle.h"
#include "editor/EditorToolBar.h"
#include "editor/LogoImage.h"
#include "editor/LogoPage.h"
#include "editor/MessagesPage.h"
#include "editor/MockupView.h"
#include "editor/Pipette.h"
#include "editor/ThemeBar.h"
#include "editor/ThemeNames.h"
#include "editor/ThemeWriter.h"
#include "editor/ToolRunner.h"
#include "gui/QtConvert.h"
#include "gui/SingleInstance.h"
#include "gui/ThemeFiles.h"
#include "gui/ThemePreview.h"
#include "gui/UThemeSelect.h"
#include "gui/ViewerPreview.h"
#include "platform/Folders.h"
#include "platform/Text.h"

namespace pakton {

namespace {

constexpr const char* kUserDataName = "VelmoraPakton4";
constexpr const char* kViewerName = "Pakton_Viewer";
constexpr const char* kStandardLogo = "standardlogo.png";
constexpr TColor kStandardLogoBackground = 0xAB825D;
// Used while the pages are built, and again in Startup for a colour that the settings do not hold.
constexpr TColor kDefaultLeftColor = 0xFFFFFF;
constexpr TColor kDefaultRightColor = 0x000000;

const char* const kChangedQuestion = "Die aktuelle Themendatei wurde geändert!\nMöchten Sie die Änderungen speichern?";

// The error_code overload does not throw: an empty path, a missing file or an unreadable folder
// all count as "no file".
bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// A null image stands for "no logo", whether no file lies beside the theme or Qt cannot read the
// one that does.
QImage LogoBeside(const std::filesystem::path& themeFile) {
  const auto logo = FindSibling(themeFile, kLogoExtension);
  return logo ? QImage(PathToQString(*logo)) : QImage();
}

// The result of exec is not needed: the dialog is asked for its selection after it has closed, and
// that is empty when nothing was chosen.
QString RunThemeSelection(TMessageBoxes& boxes, QWidget* parent, const QString& folder) {
  TfmThemeSelect dialog(boxes, parent);
  dialog.SetDirectory(folder);
  dialog.SetDeleteButtonVisible(true);
  dialog.exec();
  return dialog.SelectedTheme();
}

}  // namespace

TEditorFolders TEditorFolders::Locate() {
  TEditorFolders folders;
  folders.Program = ProgramFolder();
  folders.UserData = UserConfigFolder() / kUserDataName;
  folders.Themes = LocateThemeFolders(folders.Program).Shared;
  // Installed, the viewer lies beside the editor; in the build tree the program folder is
  // the editor's own folder too.
  const std::filesystem::path beside = ToPath(QCoreApplication::applicationDirPath()) / kViewerName;
  // The fallback path is not checked here; a viewer missing from both places shows up when the
  // preview is started.
  folders.Viewer = IsFile(beside) ? beside : folders.Program / kViewerName;
  return folders;
}

// The handle is built on the document, so FDocument has to stay declared before FHandle. In the
// body the services come before the pages, which take references to them, and the tool runner
// follows the tool bar it reads. ShowTheme needs all pages to exist.
TForm1::TForm1(TEditorFolders folders, TEditorServices services, QWidget* parent)
    : QMainWindow(parent), FFolders(std::move(folders)), FDocument(EditorDefaultLayout()), FHandle(FDocument) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(EditorTitle() + QStringLiteral(" - Version: ") + QStringLiteral(PAKTON_VERSION));
  ApplyServices(std::move(services));
  BuildPages();
  FTools = std::make_unique<TToolRunner>(FDocument, *FToolBar, *FServices.Boxes, *FServices.Inputs, *FServices.Fonts);
  FPreview = new TViewerPreview(*FServices.Processes, PathToQString(FFolders.Viewer), this);
  FServices.Help->BindF1(this, [this] { return HelpContext(); });
  ShowTheme({});
}

// Defined here, where TToolRunner is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TForm1::~TForm1() = default;

// Fills only the gaps, so services passed in by the caller stay in use. Pages, tool runner and
// preview get references to these objects, so none of them may be replaced later.
void TForm1::ApplyServices(TEditorServices services) {
  FServices = std::move(services);
  if (!FServices.Boxes) FServices.Boxes = std::make_unique<TQtMessageBoxes>(this);
  if (!FServices.Inputs) FServices.Inputs = std::make_unique<TQtInputBoxes>(this);
  if (!FServices.Files) FServices.Files = std::make_unique<TQtFileDialogs>(this);
  if (!FServices.Colors) FServices.Colors = std::make_unique<TQtColorDialogs>(this);
  if (!FServices.Fonts) FServices.Fonts = std::make_unique<TQtFontDialogs>(this);
  if (!FServices.Processes) FServices.Processes = std::make_unique<TQtProcessStarter>();
  if (!FServices.Sounds) FServices.Sounds = std::make_unique<TQtSounds>();
  if (!FServices.LogoDialogs) FServices.LogoDialogs = std::make_unique<TQtLogoDialogs>(this);
  if (!FServices.ChooseTheme)
    FServices.ChooseTheme = [boxes = FServices.Boxes.get()](QWidget* parent, const QString& folder) {
      return RunThemeSelection(*boxes, parent, folder);
    };
  if (!FServices.Help) FServices.Help.emplace();
}

void TForm1::BuildPages() {
  // Created first because the tool bar and the logo page both take a reference to it.
  FPipette = new TPipette(this);
  tabPages = new QTabWidget(this);
  tabPages->setObjectName(QStringLiteral("tabPages"));
  tabPages->addTab(BuildLayoutPage(), QStringLiteral("Layout"));
  FLogoPage = new TLogoPage({*FServices.Boxes, *FServices.Files, *FServices.Colors, *FServices.LogoDialogs, *FPipette},
                            tabPages);
  FLogoPage->setObjectName(QStringLiteral("pageLogo"));
  // The box is read from the document at each call, so the logo page gets the logo element's
  // present size even after it was resized on the layout page.
  FLogoPage->SetLogoBox([this] {
    const TRect box = FDocument.Bounds(TWindowElement::weLogo);
    return TPixelSize{box.Width, box.Height};
  });
  tabPages->addTab(FLogoPage, QStringLiteral("Logo"));
  FMessagesPage = new TMessagesPage(FDocument, *FServices.Boxes, *FServices.Files, tabPages);
  FMessagesPage->setObjectName(QStringLiteral("pageMeldungen"));
  tabPages->addTab(FMessagesPage, QStringLiteral("Meldungen / Steuerung"));
  auto* help = new QPushButton(QStringLiteral("Hilfe"), tabPages);
  help->setObjectName(QStringLiteral("btnHilfe"));
  help->setToolTip(QStringLiteral("Hilfe zur angezeigten Seite (F1)"));
  tabPages->setCornerWidget(help);
  setCentralWidget(tabPages);
  statusBar()->setObjectName(QStringLiteral("StatusBar1"));

  connect(help, &QPushButton::clicked, this, [this] { FServices.Help->Open(HelpContext()); });
  // Connected after the tabs were added: the first added tab already changes the current page, and
  // OnPageChanged should not run on a half-built window.
  connect(tabPages, &QTabWidget::currentChanged, this, &TForm1::OnPageChanged);
  // The image is not part of the document, so a changed logo has to be marked as a modification by
  // hand, or closing would not offer to save it.
  connect(FLogoPage, &TLogoPage::LogoChanged, this, [this](const QImage& logo) {
    pnlTemplateA->SetLogo(logo);
    FDocument.MarkModified();
  });
  connect(FMessagesPage, &TMessagesPage::Changed, this, &TForm1::OnEdited);
}

QWidget* TForm1::BuildLayoutPage() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("pageLayout"));
  auto* column = new QVBoxLayout(page);
  FToolBar = new TEditorToolBar(*FServices.Colors, *FPipette, page);
  // Set before LeftColorChanged is connected below: its handler uses FLogoPage, which is still
  // null while this page is being built.
  FToolBar->SetColors(kDefaultLeftColor, kDefaultRightColor);
  column->addWidget(FToolBar);
  lblPageCaption = new QLabel(page);
  lblPageCaption->setObjectName(QStringLiteral("lblPageCaption"));
  column->addWidget(lblPageCaption);
  pnlTemplateA = new TMockupView(FDocument, FHandle, page);
  column->addWidget(pnlTemplateA, 0, Qt::AlignHCenter);
  FThemeBar = new TThemeBar(page);
  column->addWidget(FThemeBar);
  column->addStretch();

  connect(FToolBar, &TEditorToolBar::ToolChanged, pnlTemplateA, &TMockupView::SetTool);
  connect(FToolBar, &TEditorToolBar::NewThemeRequested, this, &TForm1::NewTheme);
  connect(FToolBar, &TEditorToolBar::FitLogoRequested, this, [this] { FLogoPage->FitToBox(); });
  connect(FToolBar, &TEditorToolBar::LeftColorChanged, this,
          [this](TColor color) { FLogoPage->SetBackground(color); });
  connect(pnlTemplateA, &TMockupView::SelectionChanged, this, &TForm1::OnSelectionChanged);
  connect(pnlTemplateA, &TMockupView::ElementReleased, this,
          [this](TWindowElement element, TMouseButton button, bool ctrl) {
            // FTools is created only after the pages; that is enough, because the lambda looks it
            // up when a button is released. The repaint follows even if the tool changed nothing.
            FTools->Run(element, button, ctrl);
            OnEdited();
          });
  connect(FThemeBar, &TThemeBar::LoadRequested, this, &TForm1::LoadTheme);
  connect(FThemeBar, &TThemeBar::SaveRequested, this, &TForm1::SaveTheme);
  connect(FThemeBar, &TThemeBar::StandardRequested, this, &TForm1::SaveStandard);
  connect(FThemeBar, &TThemeBar::PreviewRequested, this, &TForm1::Preview);
  return page;
}

// --- Start and end ---------------------------------------------------------------------

void TForm1::Startup(const QStringList& arguments) {
  // The first exception skips the remaining steps of this block, the saving included. The theme
  // file argument and the choice of tool below still run.
  try {
    const bool writable = CheckFolders();
    TEditorSettings settings(FFolders.UserData / kSettingsFileName);
    settings.MarkUsed(std::chrono::system_clock::now());
    // The copy runs before LoadStartTheme, so the shipped themes are in place by then. If it
    // throws, the cleared flag is never saved and the next start tries again.
    if (settings.FirstStart()) {
      CopyShippedThemes(FFolders.Program / kShippedThemesName, FFolders.Themes);
      settings.SetFirstStart(false);
    }
    FToolBar->SetColors(settings.LeftColor().value_or(kDefaultLeftColor),
                        settings.RightColor().value_or(kDefaultRightColor));
    FMessagesPage->SetColumnWidths(settings.ColumnWidths(TMessagesPage::mcCount));
    LoadStartTheme(settings);
    // Without write access the user has already been told by CheckFolders, so no attempt to save
    // is made.
    if (writable) settings.Save();
  } catch (const std::exception&) {
    FServices.Sounds->Beep();
  }
  // The flag is set only when the file exists and loads. A file that fails to load gives a message
  // and leaves ExitCode at 0; an argument that is no file is passed over silently.
  if (!arguments.isEmpty() && IsFile(ToPath(arguments.front())) && LoadShowingErrors(ToPath(arguments.front())))
    FbExitWithExitcode = true;
  FToolBar->SetTool(TEditorTool::etPosition);
}

bool TForm1::CheckFolders() {
  // Only the user data folder is created when missing; the shared themes folder must already be
  // there. The error can be ignored because the loop tests the result.
  std::error_code ignored;
  std::filesystem::create_directories(FFolders.UserData, ignored);
  for (const auto& folder : {FFolders.UserData, FFolders.Themes}) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || ::access(folder.c_str(), W_OK) != 0) {
      // The first unsuitable folder ends the check, so the user sees one message even when both
      // fail.
      FServices.Boxes->Show(Text("Beenden Sie bitte die Anwendung. Sie benötigen Schreibrechte im Verzeichnis: ") +
                                PathToQString(folder),
                            EditorTitle(), TBoxIcon::biError);
      return false;
    }
  }
  return true;
}

// The last theme, or the standard theme when there is none or it cannot be read.
void TForm1::LoadStartTheme(const TEditorSettings& settings) {
  const std::filesystem::path last = settings.LastTheme();
  // A last theme that has since been removed is skipped quietly; the beep is kept for a file that
  // is there but does not load.
  if (!last.empty() && IsFile(last)) {
    if (TryLoad(last)) return;
    FServices.Sounds->Beep();
  }
  const TThemeFolders themes{.Shared = FFolders.Themes, .Shipped = FFolders.Program / kShippedThemesName};
  if (const auto standard = themes.StandardTheme(); standard && TryLoad(*standard)) return;
  ShowTheme({});
}

void TForm1::OpenHandedOver(const QStringList& arguments, const QString& workingFolder) {
  // Comes to the front even without arguments, so that a second start of the editor visibly does
  // something.
  BringToFront(this);
  if (arguments.isEmpty()) return;
  // A relative name belongs to the folder of the later start, not to this process's own: "a/b"
  // handed over from /home/x becomes /home/x/a/b. An absolute path stays as it is.
  const std::filesystem::path file = ToPath(QDir(workingFolder).absoluteFilePath(arguments.front()));
  // The file is tested before the question, so a wrong path does not bother the user about saving.
  if (IsFile(file) && OfferToSave(Text(kChangedQuestion))) LoadShowingErrors(file);
}

// Both flags are needed: saving in an editor started without a theme file still gives 0.
int TForm1::ExitCode() const { return FbExitWithExitcode && FbSpecialExitCode ? kThemeSavedExitCode : 0; }

void TForm1::closeEvent(QCloseEvent* event) {
  if (FDocument.Modified()) {
    const TAnswer answer = FServices.Boxes->AskYesNoCancel(
        Text("Sie haben Änderungen an der aktuellen Themendatei \nvorgenommen. Möchten Sie die Änderungen speichern?"),
        EditorTitle(), TBoxIcon::biQuestion);
    // The window stays open on cancel and also when the wanted save did not happen, for instance
    // because the name question was cancelled. "No" goes on and drops the changes.
    if (answer == TAnswer::anCancel || (answer == TAnswer::anYes && !SaveTheme())) {
      event->ignore();
      return;
    }
  }
  // Placed after the question, so that a refused close leaves the preview and the pipette running.
  FPreview->Stop();
  FPipette->Stop();
  SaveSettings();
  event->accept();
}

void TForm1::SaveSettings() {
  // A failure only beeps, because the window is already closing and no exception may leave a Qt
  // event handler.
  try {
    TEditorSettings settings(FFolders.UserData / kSettingsFileName);
    settings.SetLastTheme(FDocument.ThemeFile().string());
    settings.KeepStartPopup();
    settings.SetColors(FToolBar->ColorOf(TMouseButton::mbLeft), FToolBar->ColorOf(TMouseButton::mbRight));
    settings.SetColumnWidths(FMessagesPage->ColumnWidths());
    settings.Save();
  } catch (const std::exception&) {
    FServices.Sounds->Beep();
  }
}

// --- Showing a theme -------------------------------------------------------------------

bool TForm1::TryLoad(const std::filesystem::path& file) {
  // Reports failure only by its result, so that LoadStartTheme can fall back to the next
  // candidate. ShowTheme is reached only after a successful load.
  try {
    FDocument.Load(file);
  } catch (const std::exception&) {
    return false;
  }
  ShowTheme(LogoBeside(file));
  return true;
}

bool TForm1::LoadShowingErrors(const std::filesystem::path& file) {
  try {
    FDocument.Load(file);
  } catch (const std::exception& error) {
    // Both values go into one arg call, which replaces them in a single pass; a "%2" within the
    // path is therefore left as text.
    FServices.Boxes->Show(Text("Das Thema %1 kann nicht geladen werden:\n%2").arg(PathToQString(file), ToQString(error.what())),
                          EditorTitle(), TBoxIcon::biError);
    return false;
  }
  ShowTheme(LogoBeside(file));
  return true;
}

// Expects the document to hold the new theme already; only the logo is passed in. The handle is
// detached first, as it may still sit on an element of the theme shown before.
void TForm1::ShowTheme(const QImage& logo) {
  FHandle.Detach();
  FLogoPage->SetLogo(logo);
  // Takes the image back from the logo page, so the mock-up shows the same logo that WriteTheme
  // will later save.
  pnlTemplateA->SetLogo(FLogoPage->Logo());
  FMessagesPage->Refresh();
  ShowThemeName();
  statusBar()->clearMessage();
}

void TForm1::ShowThemeName() {
  lblPageCaption->setText(QStringLiteral(" Themenname: >>> ") + ToQString(FDocument.Theme().ThemeName()));
}

// Uses the label that otherwise shows the theme's name; the name returns with the next
// ShowThemeName, after a load or a save.
void TForm1::OnSelectionChanged(const TRect& first) {
  lblPageCaption->setText(ToQString(PositionCaption(first)));
  statusBar()->showMessage(ToQString(PositionStatus(first)));
}

void TForm1::OnEdited() { pnlTemplateA->update(); }

void TForm1::OnPageChanged(int page) {
  // The logo page works with the position tool; the others are switched off there.
  if (tabPages->widget(page) == FLogoPage) FToolBar->SetTool(TEditorTool::etPosition);
  statusBar()->clearMessage();
}

TForm1::TContext TForm1::Context() const {
  // Compares widgets and not tab numbers, so the tabs can be reordered without touching this. Any
  // other page counts as the layout page.
  const QWidget* page = tabPages->currentWidget();
  if (page == FLogoPage) return ctxLogo;
  if (page == FMessagesPage) return ctxMessages;
  return ctxLayout;
}

// The help pages are named by their topic numbers.
QString TForm1::HelpContext() const {
  switch (Context()) {
    case ctxLogo: return QStringLiteral("210");
    case ctxLayout: return QStringLiteral("220");
    case ctxMessages: return QStringLiteral("230");
    case ctxGeneral: break;
  }
  return QStringLiteral("200");
}

// --- The theme bar ---------------------------------------------------------------------

bool TForm1::OfferToSave(const QString& question) {
  if (!FDocument.Modified()) return true;
  switch (FServices.Boxes->AskYesNoCancel(question, EditorTitle(), TBoxIcon::biQuestion)) {
    case TAnswer::anYes: return SaveTheme();
    case TAnswer::anNo: return true;
    case TAnswer::anCancel: break;
  }
  return false;
}

bool TForm1::SaveTheme() {
  // Asks for a name at each save, with the present one filled in. Every way out before the end
  // returns false, which callers take as "do not go on".
  const auto answer = FServices.Inputs->InputText(Text("Themenbezeichnung"), Text("Name(z.B. Blue Dream)"),
                                                  ToQString(FDocument.Theme().ThemeName()));
  if (!answer) return false;
  const std::string name(Trim(ToUtf8(*answer)));
  if (const TThemeNameProblem problem = CheckThemeName(name); problem != TThemeNameProblem::npNone) {
    FServices.Boxes->Show(ToQString(ThemeNameMessage(problem)), EditorTitle(), TBoxIcon::biError);
    return false;
  }
  const std::filesystem::path file = ThemeFileIn(FFolders.Themes, name);
  std::error_code error;
  // Saving again under the same name asks too, since the file is then already there. If the test
  // itself fails, the save goes on and WriteTheme reports a real problem.
  if (std::filesystem::exists(file, error) &&
      !FServices.Boxes->AskYesNo(Text("Eine Themendatei mit Namen %1 existiert bereits. Möchten Sie \ndiese überschreiben?")
                                     .arg(PathToQString(file)),
                                 EditorTitle(), TBoxIcon::biWarning))
    return false;
  if (!WriteTheme(file, name)) return false;
  // Set only after the files are written; ExitCode turns it into the special code.
  if (FbExitWithExitcode) FbSpecialExitCode = true;
  return true;
}

// Uses a fixed file and name, and replaces an existing standard theme without asking.
bool TForm1::SaveStandard() { return WriteTheme(FFolders.Themes / kStandardThemeFile, "Standard"); }

bool TForm1::WriteTheme(const std::filesystem::path& file, const std::string& name) {
  FHandle.Detach();
  pnlTemplateA->update();
  try {
    const TSDFThemeEx theme =
        WriteThemeFiles(FDocument, FLogoPage->Logo(), pnlTemplateA->RenderPlain(kPreviewSize), file, name);
    // Called only when the files were written without an exception; after a failure the document
    // is not told it was saved, so its changes are still asked about.
    FDocument.Saved(theme, file);
  } catch (const std::exception& error) {
    FServices.Boxes->Show(Text("Das Thema kann nicht gespeichert werden:\n") + ToQString(error.what()), EditorTitle(),
                          TBoxIcon::biError);
    return false;
  }
  ShowThemeName();
  return true;
}

void TForm1::NewTheme() {
  if (!FServices.Boxes->AskYesNo(Text("Sind Sie sicher, dass Sie das Thema zurücksetzen möchten?"), EditorTitle(),
                                 TBoxIcon::biQuestion))
    return;
  // Comes after the confirmation, and a cancelled or failed save here still stops the reset.
  if (!OfferToSave(Text("Die aktuelle Themedatei wurde geändert!\nMöchten Sie die Änderungen speichern?"))) return;
  FDocument.NewTheme();
  // Read after NewTheme, so that the standard logo is fitted to the logo box of the fresh layout
  // and not to the one just given up.
  const TRect box = FDocument.Bounds(TWindowElement::weLogo);
  ShowTheme(FittedLogo(StoredLogo(QImage(PathToQString(FFolders.Program / kStandardLogo)), kStandardLogoBackground),
                       {box.Width, box.Height}));
}

void TForm1::LoadTheme() {
  // Asked before the selection opens, so a theme saved at this point can already be found in the
  // folder.
  if (!OfferToSave(Text(kChangedQuestion))) return;
  const QString chosen = FServices.ChooseTheme(this, PathToQString(FFolders.Themes));
  if (!chosen.isEmpty()) LoadShowingErrors(ToPath(chosen));
}

void TForm1::Preview() {
  if (FDocument.Modified()) {
    if (FServices.Boxes->AskYesNoCancel(Text("Die aktuelle Themendatei wurde geändert! Sie müssen die Theme Datei "
                                             "zunächst speichern\nMöchten Sie die Änderungen speichern?"),
                                        EditorTitle(), TBoxIcon::biQuestion) == TAnswer::anYes)
      SaveTheme();
    // The viewer is given the file, not the document, so unsaved changes end the preview. Testing
    // Modified again covers "No", "Cancel" and a failed save alike.
    if (FDocument.Modified()) return;
  }
  // Covers a document without changes that has no file, such as one never saved or one whose file
  // was deleted meanwhile. After a save in the branch above the file exists and no second question
  // appears.
  if (!IsFile(FDocument.ThemeFile()) &&
      !(FServices.Boxes->AskYesNo(Text("Sie müssen die Theme Datei zunächst speichern\nMöchten Sie das Thema speichern?"),
                                  EditorTitle(), TBoxIcon::biQuestion) &&
        SaveTheme()))
    return;
  if (!FPreview->Start(PathToQString(FDocument.ThemeFile()))) FServices.Sounds->Beep();
}

}  // namespace pakton
