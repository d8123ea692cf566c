/*
 * Runs the dialog in which a theme is picked, previewed and, if allowed, deleted. Showing it
 * starts a folder scan; OnFileFound collects the readable themes, and OnScanDone hands them to
 * FList, which owns filtering, order and selection. User input changes FList first, then ShowRows
 * or ShowSelection copies its state into the widgets. Widget rows and FList rows share the same
 * indexes, and FShowingRows keeps the widgets' own change signals from feeding back while they are
 * updated.
 */
#include "gui/UThemeSelect.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

#include "documents/USDFThemeEx.h"
#include "gui/MessageBoxes.h"
#include "gui/QtConvert.h"
#include "gui/ThemeIcons.h"
#include "gui/ThemeListDelegate.h"
#include "gui/ThemePreview.h"

namespace pakton {

namespace {

constexpr QSize kClientSize{589, 244};

QString ApplicationTitle() { return QGuiApplication::applicationDisplayName(); }

// The matched pieces as positions in the Qt string.
QVariantList MatchesOf(const TThemeRow& row) {
  // Ranges count bytes of the std::string, while Qt counts UTF-16 units, so both pieces are
  // converted and measured. In "Öl.tsd" a match on "l" starts at byte 2, because "Ö" takes two
  // bytes in UTF-8, but at position 1 in the Qt string.
  QVariantList matches;
  for (const TTextRange& range : row.Matches) {
    const auto start = ToQString(std::string_view(row.Text).substr(0, range.Start)).size();
    const auto length = ToQString(std::string_view(row.Text).substr(range.Start, range.Length)).size();
    matches.append(QPoint(static_cast<int>(start), static_cast<int>(length)));
  }
  return matches;
}

}  // namespace

TfmThemeSelect::TfmThemeSelect(TMessageBoxes& boxes, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), FBoxes(boxes) {
  setObjectName(QStringLiteral("fmThemeSelect"));
  setWindowTitle(QStringLiteral("Velmora Pakton-Themen Auswahl"));
  BuildControls();
  scanner.Files = "*.tsd";
  scanner.ScanStrategy = TScanStrategy::ssSpecifiedDir;
  scanner.Recursive = false;
  scanner.Attributes = {TFileAttribute::tfaArchive};
  scanner.Priority = TThreadPriority::tpNormal;
  scanner.SkipUndatable = true;  // one odd file must not hide the themes after it
  scanner.OnFileFound = [this](TBaseScanner&, const std::string& name, const std::string& folder, int,
                               int64_t, TDateTime) { OnFileFound(name, folder); };
  scanner.OnProcessDone = [this](TBaseScanner&, int64_t, int64_t) { OnScanDone(); };
}

TfmThemeSelect::~TfmThemeSelect() = default;

void TfmThemeSelect::BuildControls() {
  SearchBox1 = new QLineEdit(this);
  SearchBox1->setObjectName(QStringLiteral("SearchBox1"));
  SearchBox1->setPlaceholderText(QStringLiteral("Suche ..."));
  SearchBox1->setClearButtonEnabled(true);
  SearchBox1->installEventFilter(this);

  AdvSearchList1 = new QListWidget(this);
  AdvSearchList1->setObjectName(QStringLiteral("AdvSearchList1"));
  AdvSearchList1->setItemDelegate(new TThemeListDelegate(AdvSearchList1));
  AdvSearchList1->setUniformItemSizes(true);
  AdvSearchList1->installEventFilter(this);

  lblMatches = new QLabel(this);
  lblMatches->setObjectName(QStringLiteral("lblMatches"));
  QFont small = lblMatches->font();
  small.setPointSize(7);
  lblMatches->setFont(small);

  imgPreview = new QLabel(this);
  imgPreview->setObjectName(QStringLiteral("imgPreview"));
  imgPreview->setFixedSize(kPreviewSize);
  imgPreview->setFrameShape(QFrame::StyledPanel);

  btnDeleteTheme = new QToolButton(this);
  btnDeleteTheme->setObjectName(QStringLiteral("btnDeleteTheme"));
  btnDeleteTheme->setToolTip(QStringLiteral("Thema löschen"));
  btnDeleteTheme->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
  // Stays hidden until the caller asks for it with SetDeleteButtonVisible.
  btnDeleteTheme->setVisible(false);
  btnSelect = new QPushButton(QStringLiteral("Auswählen"), this);
  btnSelect->setObjectName(QStringLiteral("btnSelect"));
  btnSelect->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Abbruch"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));

  auto* listColumn = new QVBoxLayout;
  listColumn->addWidget(SearchBox1);
  listColumn->addWidget(AdvSearchList1, 1);
  listColumn->addWidget(lblMatches);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnDeleteTheme);
  buttons->addStretch(1);
  buttons->addWidget(btnSelect);
  buttons->addWidget(btnCancel);
  auto* previewColumn = new QVBoxLayout;
  previewColumn->addWidget(imgPreview);
  previewColumn->addStretch(1);
  previewColumn->addLayout(buttons);
  auto* columns = new QHBoxLayout(this);
  columns->setContentsMargins(8, 8, 8, 8);
  columns->addLayout(listColumn, 1);
  columns->addLayout(previewColumn);
  setFixedSize(kClientSize);

  // textEdited reports typing only, so the SearchBox1->clear() in Fill does not trigger a filter
  // run.
  connect(SearchBox1, &QLineEdit::textEdited, this, &TfmThemeSelect::OnFilterEdited);
  // Fires for mouse clicks but also when code changes the current row or clears the list, which is
  // why OnRowClicked checks FShowingRows.
  connect(AdvSearchList1, &QListWidget::currentRowChanged, this, &TfmThemeSelect::OnRowClicked);
  connect(AdvSearchList1, &QListWidget::itemDoubleClicked, this, [this] {
    if (!FSelectedTheme.isEmpty()) accept();
  });
  connect(btnSelect, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &TfmThemeSelect::reject);
  connect(btnDeleteTheme, &QToolButton::clicked, this, &TfmThemeSelect::OnDelete);
  // Brings the widgets into their empty state before the first scan: no rows, no match count,
  // Select and Delete disabled.
  ShowRows();
}

void TfmThemeSelect::SetDeleteButtonVisible(bool visible) { btnDeleteTheme->setVisible(visible); }

// Escape and the window's close button end here too, so a cancelled dialog leaves no selected
// theme behind.
void TfmThemeSelect::reject() {
  SetSelectedTheme({});
  QDialog::reject();
}

// Filled when the caller shows the dialog, not when the desktop restores it.
void TfmThemeSelect::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) Fill();
}

// The arrow keys move through the items (over the headers) in the search box and the list.
bool TfmThemeSelect::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
      // Returning true keeps the key from the watched widget; otherwise the list would also move
      // its own current row and get out of step with FList.
      FList.Step(key == Qt::Key_Down ? 1 : -1);
      ShowSelection();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The scan runs on its worker; its events arrive here through the event loop, and the list
// is built when it ends.
void TfmThemeSelect::Fill() {
  // A scan already under way is left to finish rather than started twice.
  if (scanner.InProcess()) return;
  // OnFileFound only appends, so results of the previous scan must go first.
  FFound.clear();
  FList.Clear();
  SearchBox1->clear();
  ShowRows();
  scanner.Directory = ToUtf8(FDirectory);
  try {
    scanner.Scan();
  } catch (const EScannerError&) {
    // A scan that fails to start still takes the normal ending, so Filled is emitted and the list
    // shows empty.
    OnScanDone();  // nothing to list
  }
}

// A theme that cannot be read is left out; the others are still listed.
void TfmThemeSelect::OnFileFound(const std::string& name, const std::string& folder) {
  TSDFThemeEx theme;
  try {
    theme.ReadFromFile(std::filesystem::path(folder) / name);
  } catch (const std::exception&) {
    return;
  }
  FFound.push_back({name, theme.Template()});
}

void TfmThemeSelect::OnScanDone() {
  // SetThemes resets the filter, so the typed text has to be applied after it, not before.
  FList.SetThemes(FFound);
  FList.SetFilter(ToUtf8(SearchBox1->text()));  // what was typed while the scan ran
  ShowRows();
  emit Filled();
}

void TfmThemeSelect::OnFilterEdited(const QString& text) {
  FList.SetFilter(ToUtf8(text));
  ShowRows();
}

void TfmThemeSelect::OnRowClicked(int row) {
  // Row -1 means the widget has no current row, and the cast to size_t below would turn it into a
  // huge index.
  if (FShowingRows || row < 0) return;
  // Select refuses a header and keeps the old selection; ShowSelection then moves the widget's
  // current row back to it.
  FList.Select(static_cast<size_t>(row));
  ShowSelection();
}

void TfmThemeSelect::ShowRows() {
  FShowingRows = true;
  // Clearing and refilling may change the current row, so the flag must already be set. One item
  // is added per FList row, headers included, which keeps the indexes equal.
  AdvSearchList1->clear();
  for (const TThemeRow& row : FList.Rows()) {
    auto* item = new QListWidgetItem(ToQString(row.Text), AdvSearchList1);
    item->setData(trHeader, row.Header);
    if (row.Header) {
      // Without flags a header can be neither selected nor activated.
      item->setFlags(Qt::NoItemFlags);
      continue;
    }
    item->setIcon(ThemeIcon(row.Icon));
    item->setData(trBanded, row.Banded);
    item->setData(trMatches, MatchesOf(row));
  }
  FShowingRows = false;
  lblMatches->setText(FList.Filter().empty() ? QString()
                                             : QStringLiteral("%1 Treffer").arg(FList.MatchCount()));
  // Comes after the flag is released, since ShowSelection sets and clears the same flag itself.
  ShowSelection();
}

// The list's selection into the widgets: the current row, SelectedTheme, the preview and
// the buttons that need a theme.
void TfmThemeSelect::ShowSelection() {
  const auto selected = FList.Selected();
  FShowingRows = true;
  if (selected) {
    AdvSearchList1->setCurrentRow(static_cast<int>(*selected));
    AdvSearchList1->scrollToItem(AdvSearchList1->currentItem());
  } else {
    AdvSearchList1->setCurrentRow(-1);
  }
  FShowingRows = false;

  const QString name = ToQString(FList.SelectedName());
  QString theme;
  if (!name.isEmpty()) {
    // The separator is added only where needed: "/themes" and "/themes/" both give
    // "/themes/a.tsd".
    theme = FDirectory;
    if (!theme.endsWith(QLatin1Char('/'))) theme += QLatin1Char('/');
    theme += name;
  }
  SetSelectedTheme(theme);
}

void TfmThemeSelect::SetSelectedTheme(const QString& theme) {
  // The buttons are set before the early return below, because at construction the old and the new
  // theme are both empty and they must still be disabled.
  btnSelect->setEnabled(!theme.isEmpty());
  btnDeleteTheme->setEnabled(!theme.isEmpty());
  if (theme == FSelectedTheme) return;  // typing keeps the preview without reading it again
  FSelectedTheme = theme;
  imgPreview->setPixmap(theme.isEmpty() ? QPixmap() : QPixmap::fromImage(ThemePreview(theme)));
}

void TfmThemeSelect::OnDelete() {
  // A copy, so that the question, the deletion and the messages all speak of the same path even if
  // the selection changes meanwhile.
  const QString theme = FSelectedTheme;
  if (theme.isEmpty() || !QFileInfo(theme).isFile()) return;
  if (!FBoxes.AskYesNo(QStringLiteral("Sind Sie sicher, dass Sie das ausgewähte Thema löschen möchten?"),
                       ApplicationTitle(), TBoxIcon::biWarning))
    return;
  const TThemeDeletion deletion = DeleteThemeFiles(ToPath(theme), FRemove);
  if (!deletion.ThemeRemoved) {
    FBoxes.Show(QStringLiteral("Das Thema konnte nicht gelöscht werden:\n%1").arg(theme), ApplicationTitle(),
                TBoxIcon::biError);
    // The theme and its pictures are still there, so the list and the selection stay as they are.
    return;
  }
  if (!deletion.Failed.empty()) {
    QStringList left;
    for (const auto& file : deletion.Failed) left << PathToQString(file);
    FBoxes.Show(QStringLiteral("Diese Dateien des Themas konnten nicht gelöscht werden:\n%1").arg(left.join('\n')),
                ApplicationTitle(), TBoxIcon::biWarning);
  }
  // Reached even when some pictures remained, since the theme itself is gone from the folder. The
  // refill also empties the search box.
  Fill();
}

}  // namespace pakton
