/*
 * Builds the file page and keeps its widgets in step with the file list behind it. Chosen files,
 * dropped files and the paths of a job all end in AddFile, which puts each accepted one at the
 * same row of FList and lvFiles; removal relies on these rows matching. Dropped paths first pass
 * through the resolver, which reports files one by one, and while it runs the buttons for adding,
 * removing, selecting and loading jobs do nothing. After a change, UpdateFileCounter and
 * ShowExecuteFile redraw the counter and the execute row from FList, which alone holds the state.
 */
#include "creator/FilesPage.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPushButton>
#include <QStyle>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "creator/ClickableLabel.h"
#include "creator/DropResolver.h"
#include "creator/FileListView.h"
#include "creator/NamedControls.h"
#include "gui/QtConvert.h"

namespace pakton {

namespace {

constexpr const char* kListHint = "Die hier abgelegte Dateien \r\nwerden in das Paket gepackt\r\nund verschlüsselt.";
constexpr const char* kExecuteHint =
    "Diese Datei wird auf dem <b>Zielrechner</b> nach der Entschlüsselung <br>automatisch ausgeführt bzw. "
    "angezeigt.<br><br>Klicken Sie hier auf den Dateinamen um die Auswahl aufzuheben!";
constexpr const char* kInstallerHint = "Falls aktiv, wird die ausgewählte Datei nach dem Entschlüsseln gestartet.";
constexpr const char* kNotStartableMessage =
    "Sie müssen eine ausführbare Datei auswählen (Dateiendung \r\nCOM, EXE oder BAT) um ein Paket im "
    "Installer-Mode zu \r\nerstellen.";
constexpr const char* kTooLargeHint = "Paketgröße überschreiten das erlaubte Maximum";
constexpr const char* kCounterBlue = "color: #1c4fa0;";
constexpr const char* kCounterRed = "color: #d01010; font-weight: bold;";

// The counter text takes a single char, so a decimal point that is longer or not ASCII falls back
// to '.': a German locale gives ',', while the Arabic U+066B gives '.'.
char DecimalSeparator() {
  const QString point = QLocale().decimalPoint();
  return point.size() == 1 && point[0].unicode() < 0x80 ? static_cast<char>(point[0].unicode()) : '.';
}

}  // namespace

void UseFallbackIconTheme() {
  const QString theme = QIcon::themeName();
  // A theme set by the desktop is kept; hicolor counts as none, being the common fallback that
  // other themes inherit from.
  if (theme.isEmpty() || theme == QLatin1String("hicolor")) QIcon::setThemeName(QStringLiteral("Adwaita"));
}

TFilesPage::TFilesPage(const TCreatorSession& session, TCreatorServices& services, QWidget* parent)
    : QWidget(parent), FSession(session), FServices(services), FResolver(new TDropResolver(this)) {
  setObjectName(QStringLiteral("pnlDateiauswahl"));
  // BuildList comes first because it creates the page's layout, to which BuildExecuteRow adds its
  // row. The two update calls at the end need the widgets of both.
  BuildList();
  BuildExecuteRow();
  connect(FResolver, &TDropResolver::FileFound, this, &TFilesPage::AddFile);
  connect(FResolver, &TDropResolver::LogLine, this, &TFilesPage::LogLine);
  connect(FResolver, &TDropResolver::Finished, this, [this] { emit ResolvingChanged(false); });
  UpdateFileCounter();
  ShowExecuteFile();
}

void TFilesPage::BuildList() {
  auto* layout = new QVBoxLayout(this);
  auto* buttons = new QHBoxLayout;
  btnHinzufuegen = NewButton(this, "btnHinzufuegen", "Hinzufügen");
  btnEntfernen = NewButton(this, "btnEntfernen", "  Entfernen");
  btnSelectAll = NewButton(this, "btnSelectAll", "  Markieren");
  btnHinzufuegen->setIcon(QIcon::fromTheme(QStringLiteral("list-add")));
  btnEntfernen->setIcon(QIcon::fromTheme(QStringLiteral("list-remove")));
  btnSelectAll->setIcon(QIcon::fromTheme(QStringLiteral("edit-select-all")));
  btnPIN = new QToolButton(this);
  btnPIN->setObjectName(QStringLiteral("btnPIN"));
  btnPIN->setCheckable(true);
  btnPIN->setIcon(QIcon::fromTheme(QStringLiteral("window-pin")));
  btnPIN->setText(QStringLiteral("Pin"));
  btnPIN->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btnPIN->setToolTip(QStringLiteral("Fenster im Vordergrund halten"));
  for (QWidget* button : {static_cast<QWidget*>(btnHinzufuegen), static_cast<QWidget*>(btnEntfernen),
                          static_cast<QWidget*>(btnSelectAll)})
    buttons->addWidget(button);
  buttons->addStretch(1);
  buttons->addWidget(BuildLoadJob());
  buttons->addWidget(btnPIN);
  layout->addLayout(buttons);

  lvFiles = new TFileListView(this);
  lvFiles->setToolTip(QString::fromUtf8(kListHint));
  auto* execute = new QAction(QStringLiteral("Datei ausführen"), lvFiles);
  execute->setObjectName(QStringLiteral("miDateiAusfuehren"));
  execute->setToolTip(QStringLiteral("Auf dem Zielrechner die ausgewählte Datei gestartet!"));
  // With ActionsContextMenu the view builds its context menu from its own actions, so adding the
  // action here is all the menu needs.
  lvFiles->addAction(execute);
  lvFiles->setContextMenuPolicy(Qt::ActionsContextMenu);
  layout->addWidget(lvFiles, 1);

  pathEllips = new QLabel(this);
  pathEllips->setObjectName(QStringLiteral("pathEllips"));
  // An explicit minimum replaces the one QLabel derives from its text, so a long path cannot keep
  // the window from being narrowed.
  pathEllips->setMinimumWidth(1);
  lblCounter = new QLabel(this);
  lblCounter->setObjectName(QStringLiteral("lblCounter"));
  layout->addWidget(pathEllips);
  layout->addWidget(lblCounter);

  connect(btnHinzufuegen, &QPushButton::clicked, this, &TFilesPage::AddFiles);
  connect(btnEntfernen, &QPushButton::clicked, this, &TFilesPage::RemoveSelected);
  connect(btnSelectAll, &QPushButton::clicked, this, [this] {
    if (!Resolving()) lvFiles->selectAll();
  });
  connect(btnPIN, &QToolButton::toggled, this, &TFilesPage::PinToggled);
  connect(execute, &QAction::triggered, this, &TFilesPage::MarkSelectedForExecution);
  connect(lvFiles, &TFileListView::PathsDropped, this, &TFilesPage::ResolveDrop);
  connect(lvFiles, &TFileListView::DeletePressed, this, &TFilesPage::RemoveSelected);
  // The selection decides: a double click on an entry selects it and so removes it, while one on
  // the empty area, which clears the selection, opens the dialog for adding.
  connect(lvFiles, &TFileListView::DoubleClicked, this, [this] {
    if (lvFiles->selectedItems().isEmpty()) AddFiles();
    else RemoveSelected();
  });
  connect(lvFiles, &QListWidget::itemSelectionChanged, this, &TFilesPage::ShowSelectedPath);
}

// "Lade Job": a click opens the file dialog, the arrow the recently used jobs.
QWidget* TFilesPage::BuildLoadJob() {
  btnLoadJob = new QToolButton(this);
  btnLoadJob->setObjectName(QStringLiteral("btnLoadJob"));
  btnLoadJob->setText(QStringLiteral("Lade Job"));
  btnLoadJob->setIcon(QIcon::fromTheme(QStringLiteral("document-open")));
  btnLoadJob->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // MenuButtonPopup splits the button, so the arrow opens the menu without emitting clicked.
  btnLoadJob->setPopupMode(QToolButton::MenuButtonPopup);
  auto* history = new QMenu(btnLoadJob);
  history->setObjectName(QStringLiteral("pmJobHistory"));
  btnLoadJob->setMenu(history);
  connect(btnLoadJob, &QToolButton::clicked, this, [this] {
    if (!Resolving()) emit LoadJobClicked();
  });
  // Has to follow setMenu, since SetJobHistory fetches the menu from the button. The empty list
  // still gives the menu its entry for clearing the history.
  SetJobHistory({});
  return btnLoadJob;
}

// Rebuilds the whole menu on each call. Clearing it deletes the actions it owns, and their
// connections go with them, so old entries cannot fire again.
void TFilesPage::SetJobHistory(const QStringList& paths) {
  QMenu* history = btnLoadJob->menu();
  history->clear();
  // The path is captured by value because the action is triggered long after the caller's list may
  // be gone.
  for (const QString& path : paths)
    connect(history->addAction(path), &QAction::triggered, this, [this, path] {
      if (!Resolving()) emit HistoryJobChosen(path);
    });
  history->addSeparator();
  QAction* clear = history->addAction(QStringLiteral("Verlauf leeren"));
  clear->setObjectName(QStringLiteral("miClearHistory"));
  connect(clear, &QAction::triggered, this, &TFilesPage::ClearHistoryClicked);
}

void TFilesPage::BuildExecuteRow() {
  auto* row = new QHBoxLayout;
  lblExecuteCaption = new QLabel(QStringLiteral("Anzeigen/Ausführen:"), this);
  lblExecuteCaption->setObjectName(QStringLiteral("lblExecuteCaption"));
  lblExecute = new TClickableLabel("lblExecute", {}, this);
  lblExecute->setToolTip(QString::fromUtf8(kExecuteHint));
  cbIsInstaller = NewCheckBox(this, "cbIsInstaller", "Installer erstellen");
  cbIsInstaller->setToolTip(QString::fromUtf8(kInstallerHint));
  row->addWidget(lblExecuteCaption);
  row->addWidget(lblExecute, 1);
  row->addWidget(cbIsInstaller);
  // The cast relies on BuildList having installed a QVBoxLayout on the page.
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
  // A click on the name takes the mark away, which also switches the installer off;
  // ShowExecuteFile then hides the whole row.
  connect(lblExecute, &TClickableLabel::clicked, this, [this] {
    FList.ClearExecute();
    ShowExecuteFile();
  });
  // The signal toggled fires for changes made by code as well, which is why ShowExecuteFile blocks
  // signals while it sets the box.
  connect(cbIsInstaller, &QCheckBox::toggled, this, &TFilesPage::InstallerToggled);
}

bool TFilesPage::Resolving() const { return FResolver->Running(); }

void TFilesPage::CancelResolving() { FResolver->Cancel(); }

// Clearing FList also drops the mark and the installer setting. Paths that FList refuses, such as
// files that no longer exist, are skipped silently.
void TFilesPage::ReplaceFiles(const std::vector<std::string>& paths) {
  FList.Clear();
  lvFiles->clear();
  for (const std::string& path : paths) AddFile(ToQString(path));
  ShowExecuteFile();
  // AddFile updates the counter only for accepted files, so this call covers an empty list or one
  // in which every path was refused.
  UpdateFileCounter();
}

void TFilesPage::MarkExecuteFile(const std::string& path, bool installer) {
  // The old mark goes first, so a path that is not in the list leaves nothing marked. SetInstaller
  // comes last because it checks the marked file; with none marked the installer stays off.
  FList.ClearExecute();
  const auto& files = FList.Files();
  for (size_t row = 0; row < files.size(); ++row)
    if (files[row].Path == path) FList.MarkExecute(row);
  FList.SetInstaller(installer);
  ShowExecuteFile();
}

void TFilesPage::AddFiles() {
  if (Resolving()) return;
  const QStringList files =
      FServices.Dialogs.OpenFiles(QStringLiteral("Datei(en) auswählen"), PathToQString(FSession.Folders().PersonalFolder),
                                  QStringLiteral("Alle Dateien (*.*)|*.*"));
  for (const QString& file : files) {
    // Each chosen file is logged, even one that AddFile then refuses, for example because it is
    // already listed.
    emit LogLine(file);
    AddFile(file);
  }
}

// FList checks the path and picks the row; -1 means refused and leaves the view and counter
// untouched. The item goes to exactly that row and shows the full path, which ShowSelectedPath
// reads back.
void TFilesPage::AddFile(const QString& path) {
  const int row = FList.Add(ToPath(path).string());
  if (row < 0) return;
  auto* item = new QListWidgetItem(IconOf(path), path);
  lvFiles->insertItem(row, item);
  UpdateFileCounter();
}

void TFilesPage::ResolveDrop(const QStringList& paths) {
  // Resolving is asked again after Start, so a resolver that is no longer running by then is not
  // announced as busy.
  if (FResolver->Start(paths) && Resolving()) emit ResolvingChanged(true);
}

// The selected rows are collected before anything changes, then removed from FList and from the
// view. FList works on its own copy of the rows, so they are sorted again here.
void TFilesPage::RemoveSelected() {
  if (Resolving()) return;
  std::vector<size_t> rows;
  for (const QListWidgetItem* item : lvFiles->selectedItems()) rows.push_back(static_cast<size_t>(lvFiles->row(item)));
  if (rows.empty()) return;
  FList.Remove(rows);
  std::ranges::sort(rows, std::greater<>());
  // From the bottom up: with rows 1 and 4, taking 1 first would move the other item to row 3.
  // takeItem hands the item over to the caller, hence the delete.
  for (size_t row : rows) delete lvFiles->takeItem(static_cast<int>(row));
  ShowExecuteFile();
  UpdateFileCounter();
}

// Only one file can be marked, so with several selected the topmost wins; without a selection the
// old mark stays.
void TFilesPage::MarkSelectedForExecution() {
  for (int row = 0; row < lvFiles->count(); ++row) {
    if (!lvFiles->item(row)->isSelected()) continue;
    FList.MarkExecute(static_cast<size_t>(row));
    ShowExecuteFile();
    return;
  }
}

void TFilesPage::ShowGridLines(bool on) {
  lvFiles->setStyleSheet(on ? QStringLiteral("QListWidget::item { border-bottom: 1px solid #c8c8c8; }") : QString());
}

// When the installer is refused, FList already has it off but the box is still checked;
// ShowExecuteFile brings the box back in line after the message.
void TFilesPage::InstallerToggled(bool on) {
  if (FList.SetInstaller(on)) return;
  FServices.Boxes.Show(QString::fromUtf8(kNotStartableMessage), kBoxCaption, TBoxIcon::biError);
  ShowExecuteFile();
}

// Without a marked file the caption, name and installer box are hidden together. The box takes its
// state from FList, with signals blocked so that setting it does not run InstallerToggled.
void TFilesPage::ShowExecuteFile() {
  const bool marked = !FList.ExecuteFile().empty();
  lblExecute->setText(ToQString(FList.ExecuteFile()));
  for (QWidget* control : {static_cast<QWidget*>(lblExecuteCaption), static_cast<QWidget*>(lblExecute),
                           static_cast<QWidget*>(cbIsInstaller)})
    control->setVisible(marked);
  const QSignalBlocker quiet(cbIsInstaller);
  cbIsInstaller->setChecked(FList.Installer());
}

// Also emits ListChanged, so code that alters the file list must end here for listeners to hear of
// it.
void TFilesPage::UpdateFileCounter() {
  lblCounter->setText(ToQString(FList.CounterText(DecimalSeparator())));
  lblCounter->setStyleSheet(QString::fromLatin1(FList.TooLarge() ? kCounterRed : kCounterBlue));
  lblCounter->setToolTip(FList.TooLarge() ? QString::fromUtf8(kTooLargeHint) : QString());
  emit ListChanged();
}

void TFilesPage::ShowSelectedPath() {
  // This is the current item, not the whole selection, so with several entries selected one path
  // is shown. It is shortened in the middle, keeping the start and the file name; the tooltip has
  // it in full.
  const QListWidgetItem* item = lvFiles->currentItem();
  const QString path = item ? item->text() : QString();
  pathEllips->setText(pathEllips->fontMetrics().elidedText(path, Qt::ElideMiddle, pathEllips->width()));
  pathEllips->setToolTip(path);
}

// Looked up by name only: the file is not opened.
QIcon TFilesPage::IconOf(const QString& path) {
  const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
  // Icons are cached per MIME type, so many files of one kind need a single theme lookup.
  const auto cached = FIcons.constFind(type.name());
  if (cached != FIcons.constEnd()) return *cached;
  // Falls back from the type's own icon to the generic one of its family, then to the style's
  // plain file icon.
  const QIcon icon = QIcon::fromTheme(type.iconName(),
                                      QIcon::fromTheme(type.genericIconName(), style()->standardIcon(QStyle::SP_FileIcon)));
  FIcons.insert(type.name(), icon);
  return icon;
}

}  // namespace pakton
