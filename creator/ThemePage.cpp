/*
 * Shows the session's theme and lets the user replace, edit or preview it, with tabs for info
 * text, voice note and question below. The session holds the theme; the page reads it again in
 * ShowThemeInfo after a change and then emits ThemeChanged. The editor and the viewer are separate
 * processes: the editor's exit code decides whether the theme is loaded again, while the preview
 * changes nothing in the session.
 */
#include "creator/ThemePage.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "creator/ClickableLabel.h"
#include "creator/CreatorSession.h"
#include "creator/InfoTextTab.h"
#include "creator/QuestionTab.h"
#include "creator/VoiceNoteTab.h"
#include "gui/QtConvert.h"
#include "gui/ThemePreview.h"
#include "gui/ViewerPreview.h"

namespace pakton {

namespace {

constexpr const char* kEditorProgram = "VMPEditor";
constexpr const char* kViewerProgram = "Pakton_Viewer";
// Compared with the editor's exit code; another code leaves the session's theme as it is.
constexpr int kThemeSavedExitCode = 5;

}  // namespace

TThemePage::TThemePage(TCreatorSession& session, TCreatorServices& services, QWidget* parent)
    : QWidget(parent), FSession(session), FServices(services) {
  setObjectName(QStringLiteral("pnlThemeContent"));
  auto* layout = new QVBoxLayout(this);
  auto* caption = new QLabel(QStringLiteral("Legen Sie das Aussehen des Paketes mit einer Themedatei fest"), this);
  caption->setObjectName(QStringLiteral("lblThemeCaption"));
  layout->addWidget(caption);
  layout->addWidget(BuildThemeBox());
  pcTools = new QTabWidget(this);
  pcTools->setObjectName(QStringLiteral("pcTools"));
  FInfoText = new TInfoTextTab(session, services, pcTools);
  FVoiceNote = new TVoiceNoteTab(session, services, pcTools);
  FQuestion = new TQuestionTab(services.Boxes, pcTools);
  pcTools->addTab(FInfoText, QStringLiteral("Information"));
  pcTools->addTab(FVoiceNote, QStringLiteral("Sprachnotiz"));
  pcTools->addTab(FQuestion, QStringLiteral("Abfrage"));
  layout->addWidget(pcTools, 1);
  // Shows the session as it stands at construction; when the session changes later, ShowThemeInfo
  // has to be called again.
  ShowThemeInfo();
}

TThemePage::~TThemePage() = default;

QWidget* TThemePage::BuildThemeBox() {
  auto* box = new QWidget(this);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  imgPreview = new TClickableLabel("imgPreview", QString(), box);
  imgPreview->setToolTip(QStringLiteral("Vorschau"));
  imgPreview->setFixedSize(kPreviewSize);
  imgPreview->setFrameShape(QFrame::StyledPanel);
  imgPreview->setAlignment(Qt::AlignCenter);
  lblThemeName = new QLabel(box);
  lblThemeName->setObjectName(QStringLiteral("lblThemeName"));
  QFont bold = lblThemeName->font();
  bold.setBold(true);
  lblThemeName->setFont(bold);
  btnThemaLaden = new QPushButton(QStringLiteral("Thema laden"), box);
  btnThemaLaden->setObjectName(QStringLiteral("btnThemaLaden"));
  btnThemenEditor = new QPushButton(QStringLiteral("Themen-Editor starten"), box);
  btnThemenEditor->setObjectName(QStringLiteral("btnThemenEditor"));
  btnThemenVorschau = new QPushButton(QStringLiteral("Themen-Vorschau"), box);
  btnThemenVorschau->setObjectName(QStringLiteral("btnThemenVorschau"));
  cbWebControl = new QCheckBox(QStringLiteral("Webgesteuertes Paket"), box);
  cbWebControl->setObjectName(QStringLiteral("cbWebControl"));
  // The picture spans the six rows of the second column, so a row added there needs a larger span
  // here.
  grid->addWidget(imgPreview, 0, 0, 6, 1);
  grid->addWidget(new QLabel(QStringLiteral("Aktives Thema:"), box), 0, 1);
  grid->addWidget(lblThemeName, 1, 1);
  grid->addWidget(btnThemaLaden, 2, 1);
  grid->addWidget(btnThemenEditor, 3, 1);
  grid->addWidget(btnThemenVorschau, 4, 1);
  grid->addWidget(cbWebControl, 5, 1);
  // Column 2 holds no widget and takes the spare width, which keeps the controls next to the
  // picture.
  grid->setColumnStretch(2, 1);
  // The picture opens the selection as well, so disabling btnThemaLaden alone does not block it;
  // SelectTheme repeats the check for an imposed theme.
  connect(imgPreview, &TClickableLabel::clicked, this, &TThemePage::SelectTheme);
  connect(btnThemaLaden, &QPushButton::clicked, this, &TThemePage::SelectTheme);
  connect(btnThemenEditor, &QPushButton::clicked, this, &TThemePage::StartThemeEditor);
  connect(btnThemenVorschau, &QPushButton::clicked, this, &TThemePage::PreviewTheme);
  return box;
}

QString TThemePage::ProgramFile(const char* name) const {
  return PathToQString(FSession.Folders().ApplicationPath / name);
}

bool TThemePage::ThemeImposed() const { return FSession.ImposedTheme().has_value(); }

void TThemePage::SelectTheme() {
  if (ThemeImposed() && !FSession.IsAdmin()) return;
  if (!FServices.ChooseTheme) return;
  const QString file = FServices.ChooseTheme(window(), PathToQString(FSession.Folders().ThemePath));
  // After a cancelled choice or a failed load the page stays as it is and ThemeChanged is not
  // emitted.
  if (file.isEmpty() || !FSession.LoadTheme(ToUtf8(file))) return;
  ShowThemeInfo();
  emit ThemeChanged();
}

void TThemePage::ShowThemeInfo() {
  const QString themeFile = ToQString(FSession.ThemeFile());
  lblThemeName->setText(ToQString(FSession.Theme()->ThemeName()));
  // A theme without a picture is drawn; one that cannot be read keeps the last picture. The
  // picture fits inside the frame.
  if (const QImage picture = ThemePreview(themeFile, imgPreview->contentsRect().size()); !picture.isNull())
    imgPreview->setPixmap(QPixmap::fromImage(picture));
  // The writer never gets web control from this program.
  cbWebControl->setChecked(false);
  cbWebControl->setEnabled(false);
  cbWebControl->setVisible(FSession.Theme()->Template() == tmplNormal);
  // The viewer is given a path, so a loaded theme whose file has since disappeared cannot be
  // previewed.
  const bool loaded = FSession.ThemeLoaded() && QFileInfo::exists(themeFile);
  btnThemenVorschau->setEnabled(loaded && !PreviewRunning());
  // An imposed theme hides the editor even from an administrator, who can still load another theme
  // through the button below.
  btnThemenEditor->setVisible(QFileInfo(ProgramFile(kEditorProgram)).isExecutable() && !ThemeImposed());
  btnThemaLaden->setEnabled(!ThemeImposed() || FSession.IsAdmin());
}

void TThemePage::StartThemeEditor() {
  // One editor at a time: FEditor holds a single process, and a second start would replace the one
  // whose end enables the window again.
  if (EditorRunning()) return;
  const QString themeFile = ToQString(FSession.ThemeFile());
  QStringList arguments;
  // Without an existing theme file the editor starts with no argument.
  if (!themeFile.isEmpty() && QFileInfo::exists(themeFile)) arguments << themeFile;
  FEditor = FServices.Processes->Start(ProgramFile(kEditorProgram), arguments);
  // The wizard takes no input while the editor may still change the theme.
  window()->setEnabled(false);
  // The path is captured as it was at the start. If it was empty, the exists test fails and
  // nothing is loaded, even after exit code 5; the window is enabled again in either case, before
  // the result is looked at.
  FEditor->OnFinished = [this, themeFile](int exitCode) {
    window()->setEnabled(true);
    if (exitCode == kThemeSavedExitCode && QFileInfo::exists(themeFile) && FSession.LoadTheme(ToUtf8(themeFile))) {
      ShowThemeInfo();
      emit ThemeChanged();
    }
  };
}

bool TThemePage::EditorRunning() const { return FEditor && FEditor->Running(); }

void TThemePage::PreviewTheme() {
  const QString themeFile = ToQString(FSession.ThemeFile());
  if (!QFileInfo::exists(themeFile)) return;
  // Made at the first preview and used again for later ones; PreviewRunning therefore tests the
  // pointer first.
  if (!FPreview) FPreview = new TViewerPreview(*FServices.Processes, ProgramFile(kViewerProgram), window());
  FPreview->Start(themeFile);
}

bool TThemePage::PreviewRunning() const { return FPreview && FPreview->Running(); }

}  // namespace pakton
