/*
 * Runs a rich-text editor around one text area, as a modal dialog, a window of its own or a widget
 * inside another. Menu and toolbar actions change the document through text cursors, and the
 * area's signals bring the buttons, font boxes and status bar back in line with it. Text enters
 * through SetRichText and leaves through RichText, for files as well as for callers. The
 * document's modified flag decides whether DoClose asks before text is lost, and FFileName decides
 * where Save writes.
 */
#include "creator/FastRichEdit.h"

#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

#include <ctime>

#include "creator/FastEditRules.h"
#include "creator/FindReplaceDialog.h"
#include "creator/RichEditArea.h"
#include "creator/TabStopsDialog.h"
#include "documents/LinkDetection.h"
#include "documents/RtfReader.h"
#include "documents/RtfWriter.h"
#include "gui/ColorDialogs.h"
#include "gui/FileDialogs.h"
#include "gui/MessageBoxes.h"
#include "gui/QtConvert.h"
#include "gui/RichTextBridge.h"
#include "platform/Files.h"

namespace pakton {

namespace {

// Filters are pairs of label and pattern, all separated by "|".
const QString kRtfFilter = QStringLiteral("Rich Text Format (*.rtf)|*.rtf|Alle Dateien (*.*)|*.*");
const QString kOpenFilter =
    QStringLiteral("Rich Text Format (*.rtf)|*.rtf|Textdateien (*.txt)|*.txt|Alle Dateien (*.*)|*.*");
const QString kClearTextWarning = QStringLiteral(
    "Die vertrauliche Nachricht wird unverschlüsselt in eine Datei geschrieben. Jeder, der diese Datei "
    "lesen kann, kann auch die Nachricht lesen.\r\n\r\nMöchten Sie die Nachricht trotzdem speichern?");
constexpr int kIndentStep = 360;  // twips, a quarter inch
// kDefaultFontSize counts half points, as RTF does, while Qt wants points.
constexpr double kDefaultPointSize = kDefaultFontSize / 2.0;

QString Caption() { return ToQString(kEditorTitle); }

// The grey frame keeps light colours such as white visible on a light menu. drawRect covers one
// pixel more than its width, so 15 reaches the last of the 16 pixels.
QIcon ColorIcon(const QColor& color) {
  QPixmap pixmap(16, 16);
  pixmap.fill(color);
  QPainter painter(&pixmap);
  painter.setPen(Qt::gray);
  painter.drawRect(0, 0, 15, 15);
  return QIcon(pixmap);
}

QString NewName() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return ToQString(NewDocumentName(local));
}

}  // namespace

// The order matters: the text area must exist before the menus and the format bar, which connect
// to it, and FPrinterReady must be set before BuildMenus enables the print actions. The Show
// methods write to buttons and labels, so the signals are connected and the first calls made once
// all of these exist.
TfastRichEdit::TfastRichEdit(TMessageBoxes& boxes, TFileDialogs& dialogs, TColorDialogs& colors, QWidget* parent)
    : QDialog(parent), FBoxes(boxes), FDialogs(dialogs), FColors(colors) {
  setObjectName(QStringLiteral("fastRichEdit"));
  setMinimumSize(640, 300);
  resize(760, 480);
  const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
  // Asked once here; the print actions keep this state even if the default printer changes later.
  FPrinterReady = !printer.isNull() && printer.state() != QPrinter::Error;
  // The folder for quick saves, and where the file dialogs start while the document has no
  // absolute path.
  FOpenSavePath = QCoreApplication::applicationDirPath();

  redtText = new TRichEditArea(this);
  QFont font = redtText->font();
  font.setPointSizeF(kDefaultPointSize);
  // ShowCharFormat shows this same size for text whose format carries none, so the two must agree.
  redtText->document()->setDefaultFont(font);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(BuildMenus());
  layout->addWidget(BuildFormatBar());
  layout->addWidget(redtText, 1);
  auto* status = new QStatusBar(this);
  status->setSizeGripEnabled(false);
  FPosition = new QLabel(this);
  FPosition->setObjectName(QStringLiteral("lblPosition"));
  FModifiedLabel = new QLabel(this);
  FModifiedLabel->setObjectName(QStringLiteral("lblGeaendert"));
  status->addWidget(FPosition);
  status->addWidget(FModifiedLabel);
  layout->addWidget(status);
  pnlButtons = BuildButtonRow();
  layout->addWidget(pnlButtons);

  connect(redtText, &QTextEdit::currentCharFormatChanged, this, &TfastRichEdit::ShowCharFormat);
  connect(redtText, &QTextEdit::cursorPositionChanged, this, &TfastRichEdit::ShowCursorPosition);
  connect(redtText->document(), &QTextDocument::modificationChanged, this, &TfastRichEdit::ShowModified);
  // A dropped file replaces the whole text, so DoClose comes first; OpenFile itself does not ask.
  connect(redtText, &TRichEditArea::FileDropped, this, [this](const QString& path) {
    if (DoClose()) OpenFile(path);
  });
  SetDocumentName(NewName());
  ShowCursorPosition();
  ShowCharFormat();
}

TfastRichEdit::~TfastRichEdit() = default;

QWidget* TfastRichEdit::BuildMenus() {
  auto* bar = new QMenuBar(this);
  QMenu* file = bar->addMenu(QStringLiteral("&Datei"));
  file->addAction(QStringLiteral("Neu..."), QKeySequence::New, this, &TfastRichEdit::NewDocument);
  file->addAction(QStringLiteral("Öffnen..."), QKeySequence::Open, this, &TfastRichEdit::OpenDocument);
  file->addAction(QStringLiteral("Speichern"), QKeySequence::Save, this, &TfastRichEdit::Save);
  file->addAction(QStringLiteral("Speichern unter..."), QKeySequence::SaveAs, this, &TfastRichEdit::SaveAs);
  file->addSeparator();
  FPrint = file->addAction(QStringLiteral("Drucken..."), QKeySequence::Print, this, &TfastRichEdit::Print);
  FPrintPreview = file->addAction(QStringLiteral("Druckvorschau..."), this, &TfastRichEdit::PrintPreview);
  FPrint->setEnabled(FPrinterReady);
  FPrintPreview->setEnabled(FPrinterReady);

  QMenu* edit = bar->addMenu(QStringLiteral("&Bearbeiten"));
  edit->addAction(QStringLiteral("Rückgängig"), QKeySequence::Undo, redtText, &QTextEdit::undo);
  edit->addAction(QStringLiteral("Wiederholen"), QKeySequence::Redo, redtText, &QTextEdit::redo);
  edit->addSeparator();
  edit->addAction(QStringLiteral("Ausschneiden"), QKeySequence::Cut, redtText, &QTextEdit::cut);
  edit->addAction(QStringLiteral("Kopieren"), QKeySequence::Copy, redtText, &QTextEdit::copy);
  edit->addAction(QStringLiteral("Einfügen"), QKeySequence::Paste, redtText, &QTextEdit::paste);
  edit->addAction(QStringLiteral("Alles markieren"), QKeySequence::SelectAll, redtText, &QTextEdit::selectAll);
  edit->addSeparator();
  // One dialog serves all three search actions, so "Weitersuchen" goes on with what was last
  // entered there. It works directly on redtText, which must therefore exist by now.
  FFind = new TFindReplaceDialog(*redtText, this);
  edit->addAction(QStringLiteral("Suchen..."), QKeySequence::Find, this, [this] { FFind->Open(false); });
  edit->addAction(QStringLiteral("Weitersuchen"), QKeySequence::FindNext, FFind, &TFindReplaceDialog::FindNext);
  edit->addAction(QStringLiteral("Ersetzen..."), QKeySequence::Replace, this, [this] { FFind->Open(true); });
  edit->addSeparator();
  edit->addAction(QStringLiteral("Datum und Uhrzeit einfügen"), this, &TfastRichEdit::InsertDateTime);

  QMenu* format = bar->addMenu(QStringLiteral("&Format"));
  format->addMenu(BuildColorMenu());
  format->addAction(QStringLiteral("Tabstopps..."), this, &TfastRichEdit::EditTabStops);
  format->addAction(QStringLiteral("Statistik..."), this, &TfastRichEdit::ShowStatistics);
  return bar;
}

// Called once for the menu bar and once for the toolbar button, each getting a menu of its own
// owned by the editor.
QMenu* TfastRichEdit::BuildColorMenu() {
  auto* menu = new QMenu(QStringLiteral("Farbe"), this);
  menu->setObjectName(QStringLiteral("mnuFarbe"));
  for (const TNamedColor& named : kMenuColors) {
    const TRichColor color = named.Color;
    // The colour is captured by value, because the action outlives this loop.
    menu->addAction(ColorIcon(QColor(color.Red, color.Green, color.Blue)), QString::fromUtf8(named.Name), this,
                    [this, color] { SetColor(color); });
  }
  menu->addSeparator();
  menu->addAction(QStringLiteral("Automatisch  "), this, [this] { SetColor(std::nullopt); });
  menu->addAction(QStringLiteral("definieren..."), this, [this] {
    // Text without a colour of its own has an empty brush, whose colour is black, so the dialog
    // then starts at black.
    const QColor current = redtText->currentCharFormat().foreground().color();
    if (const auto chosen = FColors.ChooseColor(current, QStringLiteral("Farbe")))
      SetColor(TRichColor{static_cast<uint8_t>(chosen->red()), static_cast<uint8_t>(chosen->green()),
                          static_cast<uint8_t>(chosen->blue())});
  });
  return menu;
}

// Creates the buttons and boxes that ShowCharFormat and ShowCursorPosition keep up to date. User
// input is taken from triggered and textActivated, which setChecked, setCurrentFont and
// setEditText do not emit, so showing a format never applies it again.
QToolBar* TfastRichEdit::BuildFormatBar() {
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("tbFormat"));
  cbFontName = new QFontComboBox(bar);
  cbFontName->setObjectName(QStringLiteral("cbFontName"));
  bar->addWidget(cbFontName);
  cbFontSize = new QComboBox(bar);
  cbFontSize->setObjectName(QStringLiteral("cbFontSize"));
  cbFontSize->setEditable(true);
  for (const int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
    cbFontSize->addItem(QString::number(size));
  bar->addWidget(cbFontSize);
  connect(cbFontName, &QFontComboBox::textActivated, this, [this](const QString& family) {
    // The format holds just the family, so merging it leaves size, weight and colour of the text
    // as they are.
    QTextCharFormat format;
    format.setFontFamilies({family});
    MergeFormat(format);
  });
  connect(cbFontSize, &QComboBox::textActivated, this, [this](const QString& text) {
    bool ok = false;
    // Read with the German locale because ShowCharFormat writes the size that way, with a decimal
    // comma.
    const double size = QLocale(QLocale::German).toDouble(text, &ok);
    // Anything that is no number or lies outside 1 to 1638 leaves the text unchanged.
    if (!ok || size < 1 || size > 1638) return;
    QTextCharFormat format;
    // Rounded to half points, the finest step RTF can store: "10,3" becomes 20.6, then 21, then
    // 10.5 points.
    format.setFontPointSize(std::round(size * 2) / 2);
    MergeFormat(format);
  });
  bar->addSeparator();
  const auto toggle = [this, bar](const QString& text, const QKeySequence& keys, auto apply) {
    QAction* action = bar->addAction(text);
    action->setCheckable(true);
    action->setShortcut(keys);
    // apply is copied into the connection, since toggle and its arguments are gone when the button
    // is pressed.
    connect(action, &QAction::triggered, this, [this, apply](bool on) {
      QTextCharFormat format;
      apply(format, on);
      MergeFormat(format);
    });
    return action;
  };
  FBold = toggle(QStringLiteral("F"), QKeySequence::Bold,
                 [](QTextCharFormat& f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
  FItalic = toggle(QStringLiteral("K"), QKeySequence::Italic, [](QTextCharFormat& f, bool on) { f.setFontItalic(on); });
  FUnderline = toggle(QStringLiteral("U"), QKeySequence::Underline,
                      [](QTextCharFormat& f, bool on) { f.setFontUnderline(on); });
  // Subscript and superscript are values of one property, so switching one on replaces the other;
  // the change of format then lets ShowCharFormat uncheck the other button.
  FSubscript = toggle(QStringLiteral("x₂"), QKeySequence(), [](QTextCharFormat& f, bool on) {
    f.setVerticalAlignment(on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
  });
  FSuperscript = toggle(QStringLiteral("x²"), QKeySequence(), [](QTextCharFormat& f, bool on) {
    f.setVerticalAlignment(on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
  });
  QFont boldFont = FBold->font();
  boldFont.setBold(true);
  FBold->setFont(boldFont);
  QFont italicFont = FItalic->font();
  italicFont.setItalic(true);
  FItalic->setFont(italicFont);
  QFont underlineFont = FUnderline->font();
  underlineFont.setUnderline(true);
  FUnderline->setFont(underlineFont);
  QAction* colors = bar->addAction(ColorIcon(Qt::red), QStringLiteral("Farbe"));
  // With a menu attached the button is split: its arrow opens the colours, a click on the button
  // itself applies the red its icon shows.
  colors->setMenu(BuildColorMenu());
  connect(colors, &QAction::triggered, this, [this] { SetColor(TRichColor{0xFF, 0, 0}); });
  bar->addSeparator();

  // The group is exclusive, so checking one alignment unchecks the others.
  auto* alignment = new QActionGroup(this);
  const auto align = [this, bar, alignment](const QString& text, Qt::Alignment value) {
    QAction* action = bar->addAction(text);
    action->setCheckable(true);
    alignment->addAction(action);
    connect(action, &QAction::triggered, this, [this, value] { redtText->setAlignment(value); });
    return action;
  };
  FAlignLeft = align(QStringLiteral("Links"), Qt::AlignLeft);
  FAlignCenter = align(QStringLiteral("Zentriert"), Qt::AlignHCenter);
  FAlignRight = align(QStringLiteral("Rechts"), Qt::AlignRight);
  bar->addSeparator();
  FBullets = bar->addAction(QStringLiteral("• Aufzählung"));
  FBullets->setCheckable(true);
  connect(FBullets, &QAction::triggered, this, &TfastRichEdit::ToggleBullets);
  bar->addAction(QStringLiteral("⇤"), this, [this] { ChangeIndent(-kIndentStep); })->setToolTip(QStringLiteral("Einzug verkleinern"));
  bar->addAction(QStringLiteral("⇥"), this, [this] { ChangeIndent(kIndentStep); })->setToolTip(QStringLiteral("Einzug vergrößern"));
  return bar;
}

QWidget* TfastRichEdit::BuildButtonRow() {
  auto* row = new QWidget(this);
  row->setObjectName(QStringLiteral("pnlButtons"));
  auto* layout = new QHBoxLayout(row);
  layout->addStretch(1);
  auto* btnAbbruch = new QPushButton(QStringLiteral("Abbruch"), row);
  btnAbbruch->setObjectName(QStringLiteral("btnAbbruch"));
  auto* btnUebernehmen = new QPushButton(QStringLiteral("Übernehmen"), row);
  btnUebernehmen->setObjectName(QStringLiteral("btnUebernehmen"));
  // Push buttons in a QDialog are auto-default, so without this Enter in a field such as the size
  // box could press one of them.
  btnUebernehmen->setAutoDefault(false);
  btnAbbruch->setAutoDefault(false);
  layout->addWidget(btnAbbruch);
  layout->addWidget(btnUebernehmen);
  connect(btnAbbruch, &QPushButton::clicked, this, &TfastRichEdit::Cancel);
  connect(btnUebernehmen, &QPushButton::clicked, this, &TfastRichEdit::Apply);
  return row;
}

// isHidden() reports the row's own setting. isVisible() would also be false while the editor
// itself is not shown.
bool TfastRichEdit::ButtomToolbarVisible() const { return !pnlButtons->isHidden(); }

void TfastRichEdit::SetButtomToolbarVisible(bool visible) { pnlButtons->setVisible(visible); }

// Links are detected in the copy that is returned, so saving or reading the text does not alter
// what the user is editing.
TRichText TfastRichEdit::RichText() const {
  TRichText text = DocumentToRichText(*redtText->document());
  DetectLinks(text);
  return text;
}

void TfastRichEdit::SetRichText(const TRichText& text) {
  RichTextToDocument(text, *redtText->document());
  // Filling the document marks it as modified, so the flag must be cleared afterwards; otherwise
  // DoClose would ask about text nobody has touched.
  redtText->document()->setModified(false);
  redtText->moveCursor(QTextCursor::Start);
}

std::string TfastRichEdit::Rtf() const { return WriteRtf(RichText()); }

void TfastRichEdit::SetRtf(std::string_view rtf) { SetRichText(ReadRtf(rtf)); }

QString TfastRichEdit::PlainText() const { return redtText->toPlainText(); }

bool TfastRichEdit::Modified() const { return redtText->document()->isModified(); }

bool TfastRichEdit::PrintingEnabled() const { return FPrinterReady; }

// The caption shows the bare file name, but FFileName keeps the full path, which Save needs to
// write back to the same file.
void TfastRichEdit::SetDocumentName(const QString& name) {
  FFileName = name;
  setWindowTitle(ToQString(EditorCaption(ToUtf8(QFileInfo(name).fileName()))));
}

// Name and modified flag change only after a successful write. On failure the user sees the
// reason, the text still counts as modified, and false tells DoClose not to drop it.
bool TfastRichEdit::WriteTo(const QString& path) {
  try {
    SaveRtfFile(ToPath(path), RichText());
  } catch (const std::exception& error) {
    FBoxes.Show(QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden.\r\n%2").arg(path, QString::fromStdString(error.what())),
                Caption(), TBoxIcon::biError);
    return false;
  }
  SetDocumentName(path);
  redtText->document()->setModified(false);
  return true;
}

// Picks the target from the name. A confidential text goes through SaveAs each time, so its
// warning cannot be skipped. A made-up name is written into FOpenSavePath; WriteTo then stores the
// absolute path, so the next Save takes the second branch. A name that is neither made up nor
// absolute needs the file dialog.
bool TfastRichEdit::Save() {
  if (FConfidential) return SaveAs();
  const std::string name = ToUtf8(FFileName);
  if (IsQuickSaveName(name)) return WriteTo(PathToQString(QuickSavePath(ToPath(FOpenSavePath), name)));
  if (QFileInfo(FFileName).isAbsolute()) return WriteTo(FFileName);
  return SaveAs();
}

bool TfastRichEdit::SaveAs() {
  // Asked before the file dialog; "no" counts as not saved, so a DoClose that led here keeps the
  // text open.
  if (FConfidential && !FBoxes.AskYesNo(kClearTextWarning, Caption(), TBoxIcon::biWarning)) return false;
  const QString start = QFileInfo(FFileName).isAbsolute() ? FFileName : FOpenSavePath;
  const QString title = FConfidential ? QStringLiteral("Unverschlüsselt speichern unter...") : QStringLiteral("Speichern unter...");
  const auto path = FDialogs.SaveFile(title, start, kRtfFilter, QStringLiteral("rtf"));
  // A dismissed dialog returns no path and therefore false, just like a failed write.
  return path && WriteTo(*path);
}

// True means the current text may be replaced or closed. Callers must stop on false, which covers
// "cancel" as well as a "yes" whose save failed or was broken off.
bool TfastRichEdit::DoClose() {
  if (!Modified()) return true;
  switch (FBoxes.AskYesNoCancel(ToQString(SaveQuestion(ToUtf8(QFileInfo(FFileName).fileName()))), Caption(),
                                TBoxIcon::biQuestion)) {
    case TAnswer::anYes: return Save();
    case TAnswer::anNo: return true;
    case TAnswer::anCancel: break;
  }
  return false;
}

void TfastRichEdit::NewDocument() {
  if (!DoClose()) return;
  // SetRichText also clears the modified flag, so the empty document starts out unmodified.
  SetRichText({});
  SetDocumentName(NewName());
}

void TfastRichEdit::OpenDocument() {
  // Asked before the file dialog appears, so unsaved text is dealt with even if no file is chosen
  // afterwards.
  if (!DoClose()) return;
  const QString start = QFileInfo(FFileName).isAbsolute() ? QFileInfo(FFileName).path() : FOpenSavePath;
  if (const auto path = FDialogs.OpenFile(QStringLiteral("Öffnen..."), start, kOpenFilter)) OpenFile(*path);
}

void TfastRichEdit::OpenFile(const QString& path) {
  try {
    // The file is read completely before SetRichText touches the document, so a file that cannot
    // be read leaves the old text and its name in place.
    SetRichText(LoadRtfFile(ToPath(path)));
  } catch (const std::exception& error) {
    FBoxes.Show(QStringLiteral("Die Datei \"%1\" konnte nicht geöffnet werden.\r\n%2").arg(path, QString::fromStdString(error.what())),
                Caption(), TBoxIcon::biError);
    return;
  }
  SetDocumentName(path);
}

// Applies the properties set in format and leaves the others alone. Without a selection it takes
// the word under the cursor.
void TfastRichEdit::MergeFormat(const QTextCharFormat& format) {
  QTextCursor cursor = redtText->textCursor();
  if (!cursor.hasSelection()) cursor.select(QTextCursor::WordUnderCursor);
  cursor.mergeCharFormat(format);
  // Sets the format for text typed next, which matters where the cursor touches no word. The focus
  // then returns from the toolbar to the text.
  redtText->mergeCurrentCharFormat(format);
  redtText->setFocus();
}

void TfastRichEdit::SetColor(const std::optional<TRichColor>& color) {
  if (!color) {
    // "Automatisch": the text colour of the control, so the format carries none.
    QTextCursor cursor = redtText->textCursor();
    if (!cursor.hasSelection()) cursor.select(QTextCursor::WordUnderCursor);
    // Merging can add or change a property but not remove one, so the colour is cleared in a copy
    // of the full format, which is then set.
    const auto clear = [](QTextCharFormat format) {
      format.clearForeground();
      return format;
    };
    // Groups the many small changes into a single undo step.
    cursor.beginEditBlock();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // Goes character by character because each may have its own font and style, which one common
    // format would flatten. A word of three letters at position 10 has start 10 and end 13, so 10,
    // 11 and 12 are handled.
    for (int position = start; position < end; ++position) {
      QTextCursor one(redtText->document());
      one.setPosition(position);
      // charFormat() reports the character before the cursor, so ending at position + 1 makes it
      // read exactly the selected one.
      one.setPosition(position + 1, QTextCursor::KeepAnchor);
      one.setCharFormat(clear(one.charFormat()));
    }
    cursor.endEditBlock();
    // Text typed next should carry no colour either.
    redtText->setCurrentCharFormat(clear(redtText->currentCharFormat()));
    return;
  }
  QTextCharFormat format;
  format.setForeground(QColor(color->Red, color->Green, color->Blue));
  MergeFormat(format);
}

void TfastRichEdit::ToggleBullets(bool on) {
  QTextCursor cursor = redtText->textCursor();
  cursor.beginEditBlock();
  // The list itself has indent 1, and all selected paragraphs become its items.
  if (on) {
    QTextListFormat list;
    list.setStyle(QTextListFormat::ListDisc);
    list.setIndent(1);
    cursor.createList(list);
  } else if (QTextList* list = cursor.currentList()) {
    for (QTextBlock block = redtText->document()->findBlock(cursor.selectionStart());
         block.isValid() && block.position() <= cursor.selectionEnd(); block = block.next())
      list->remove(block);
    QTextBlockFormat plain = cursor.blockFormat();
    // A paragraph leaving a list takes over the list's indent as its own, so it would stay
    // indented without this.
    plain.setIndent(0);
    cursor.setBlockFormat(plain);
  }
  cursor.endEditBlock();
}

void TfastRichEdit::ChangeIndent(int twips) {
  QTextCursor cursor = redtText->textCursor();
  cursor.beginEditBlock();
  // Visits each paragraph the selection touches, including one that starts exactly at its end;
  // without a selection that is the cursor's own paragraph.
  for (QTextBlock block = redtText->document()->findBlock(cursor.selectionStart());
       block.isValid() && block.position() <= cursor.selectionEnd(); block = block.next()) {
    QTextCursor at(block);
    QTextBlockFormat format = block.blockFormat();
    // Calculated in twips and stopped at the page margin: 200 twips less one step of 360 would be
    // -160 and becomes 0.
    format.setLeftMargin(TwipsToPixels(std::max(0, PixelsToTwips(format.leftMargin()) + twips)));
    at.setBlockFormat(format);
  }
  cursor.endEditBlock();
}

void TfastRichEdit::EditTabStops() {
  // The dialog starts with the tab stops of the cursor's paragraph, though the result goes to all
  // selected ones.
  TTabStopsDialog dialog(redtText->textCursor().blockFormat().tabPositions(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  QTextBlockFormat format;
  format.setTabPositions(dialog.Stops());
  // The format holds nothing but the tab stops, so alignment and indents of the paragraphs survive
  // the merge.
  redtText->textCursor().mergeBlockFormat(format);
}

void TfastRichEdit::InsertDateTime() {
  // textCursor() returns a copy, but inserting through it changes the document; a selection is
  // replaced.
  redtText->textCursor().insertText(QLocale(QLocale::German).toString(QDateTime::currentDateTime(), QStringLiteral("dd.MM.yyyy HH:mm")));
}

void TfastRichEdit::ShowStatistics() {
  // toPlainText() gives paragraph ends as newlines, which is where CountText closes a paragraph.
  FBoxes.Show(ToQString(StatisticsText(CountText(ToUtf8(redtText->toPlainText())))), QStringLiteral("Statistik"),
              TBoxIcon::biInformation);
}

void TfastRichEdit::Print() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() == QDialog::Accepted) redtText->print(&printer);
}

void TfastRichEdit::PrintPreview() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog preview(&printer, this);
  // The preview asks for its pages through this signal, again whenever page size or orientation
  // changes, so the text is laid out anew each time.
  connect(&preview, &QPrintPreviewDialog::paintRequested, redtText, &QTextEdit::print);
  preview.exec();
}

void TfastRichEdit::ShowCharFormat() {
  const QTextCharFormat format = redtText->currentCharFormat();
  // Fonts have weights between normal and bold; from DemiBold upwards the button shows as pressed.
  FBold->setChecked(format.fontWeight() >= QFont::DemiBold);
  FItalic->setChecked(format.fontItalic());
  FUnderline->setChecked(format.fontUnderline());
  FSubscript->setChecked(format.verticalAlignment() == QTextCharFormat::AlignSubScript);
  FSuperscript->setChecked(format.verticalAlignment() == QTextCharFormat::AlignSuperScript);
  const QStringList families = format.fontFamilies().toStringList();
  // A format without a family shows the document's default font instead of an empty box.
  cbFontName->setCurrentFont(QFont(families.value(0, redtText->document()->defaultFont().family())));
  const double size = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : kDefaultPointSize;
  cbFontSize->setEditText(QLocale(QLocale::German).toString(size));
}

void TfastRichEdit::ShowCursorPosition() {
  const QTextCursor cursor = redtText->textCursor();
  // Blocks and positions count from 0, the display from 1, so the start of the text is "1: 1".
  FPosition->setText(QStringLiteral("%1: %2").arg(cursor.blockNumber() + 1).arg(cursor.positionInBlock() + 1));
  const Qt::Alignment alignment = redtText->alignment() & Qt::AlignHorizontal_Mask;
  FAlignCenter->setChecked(alignment == Qt::AlignHCenter);
  FAlignRight->setChecked(alignment == Qt::AlignRight);
  // Anything that is neither centred nor right, justified text included, shows as left, so one
  // button is always pressed.
  FAlignLeft->setChecked(alignment != Qt::AlignHCenter && alignment != Qt::AlignRight);
  FBullets->setChecked(cursor.currentList() != nullptr);
}

void TfastRichEdit::ShowModified() { FModifiedLabel->setText(Modified() ? QStringLiteral("geändert") : QString()); }

// In modal use the dialog result tells the caller how editing ended. Otherwise FIsCanceled does,
// and it must be set before OnDone, which receives this editor and can read it.
void TfastRichEdit::Apply() {
  if (FIsModal) {
    accept();
    return;
  }
  FIsCanceled = false;
  if (OnDone) OnDone(*this);
  else close();
}

void TfastRichEdit::Cancel() {
  if (FIsModal) {
    reject();
    return;
  }
  FIsCanceled = true;
  // With OnDone set, DoClose is not called on this path, so the handler decides what becomes of
  // modified text.
  if (OnDone) OnDone(*this);
  else close();
}

// "Abbruch", Escape and closing the window: modified text is saved or dropped first.
void TfastRichEdit::reject() {
  // Inside another widget the editor is no window, and Escape must not hide it there. If DoClose
  // refuses, nothing changes and the dialog stays open.
  if (!isWindow() || !DoClose()) return;
  FIsCanceled = true;
  QDialog::reject();
}

void TfastRichEdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Text filled in before showing counts as the starting point, so DoClose asks about changes made
  // after it.
  redtText->document()->setModified(false);
  redtText->setFocus();
}

}  // namespace pakton
