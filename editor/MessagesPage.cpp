/*
 * Builds a grid with one row per message table entry and keeps its text column in step with the
 * theme document. Typing writes a single entry to the document; loading a table, resetting all
 * texts or taking over one original changes the document first and then refills the grid from it.
 * Each of these ways ends in the Changed signal, while a plain refill stays silent through the
 * FFilling flag. The grid's row number is the message index throughout.
 */
#include "editor/MessagesPage.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>
#include <string_view>

#include "editor/EditorTitle.h"
#include "editor/MessageExplanations.h"
#include "editor/ThemeDocument.h"
#include "gui/FileDialogs.h"
#include "gui/MessageBoxes.h"
#include "gui/QtConvert.h"
#include "platform/Files.h"

namespace pakton {

namespace {

const char* const kOpenFilter = "Nachrichten Tabelle(*.tra)|*.tra";
const char* const kSaveFilter = "Nachrichten Tabelle (*.tra)|*.tra";
// An entry holds 100 code units with its terminator.
constexpr int kMaxMessageLength = 99;

// The text column is edited in a line that takes no more than an entry holds.
class TMessageDelegate final : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The base class picks the editor, which for text is a line edit; the cast leaves any other kind
  // of editor unchanged. The limit acts on typing and pasting in this editor, not on texts that
  // come from a table file.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setMaxLength(kMaxMessageLength);
    return editor;
  }
};

// Without the editable flag a double click here opens no editor, which leaves that gesture free
// for taking over an original. The tooltip repeats the text for cells too narrow to show it.
QTableWidgetItem* FixedItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  item->setToolTip(text);
  return item;
}

}  // namespace

TMessagesPage::TMessagesPage(TThemeDocument& document, TMessageBoxes& boxes, TFileDialogs& files, QWidget* parent)
    : QWidget(parent), FDocument(document), FBoxes(boxes), FFiles(files), gridMessages(new QTableWidget(this)) {
  auto* column = new QVBoxLayout(this);
  auto* buttons = new QHBoxLayout;
  // The buttons are created without a parent; this hands each one to its group box, which then
  // owns and deletes it.
  const auto addGroup = [&](const QString& title, std::initializer_list<std::pair<QPushButton*, QString>> members) {
    auto* group = new QGroupBox(title, this);
    auto* row = new QHBoxLayout(group);
    for (const auto& [button, hint] : members) {
      button->setParent(group);
      button->setToolTip(hint);
      row->addWidget(button);
    }
    buttons->addWidget(group);
  };
  auto* open = new QPushButton(QStringLiteral("Öffnen"));
  open->setObjectName(QStringLiteral("btnTabelleOeffnen"));
  auto* save = new QPushButton(QStringLiteral("Speichern"));
  save->setObjectName(QStringLiteral("btnTabelleSpeichern"));
  auto* original = new QPushButton(QStringLiteral("Original"));
  original->setObjectName(QStringLiteral("btnOriginal"));
  addGroup(QStringLiteral("Nachrichten-Tabelle"),
           {{open, QStringLiteral("Eine Nachrichten-Tabelle (.tra) laden")},
            {save, QStringLiteral("Die Texte als Nachrichten-Tabelle (.tra) speichern")}});
  addGroup(QStringLiteral("Standardwerte"), {{original, QStringLiteral("Alle Texte auf den Originaltext setzen")}});
  buttons->addStretch();
  column->addLayout(buttons);
  connect(open, &QPushButton::clicked, this, &TMessagesPage::OpenTable);
  connect(save, &QPushButton::clicked, this, &TMessagesPage::SaveTable);
  connect(original, &QPushButton::clicked, this, &TMessagesPage::ResetToOriginal);

  gridMessages->setObjectName(QStringLiteral("gridMessages"));
  gridMessages->setColumnCount(mcCount);
  gridMessages->setRowCount(kMessageCount);
  gridMessages->setHorizontalHeaderLabels(
      {QString(), QStringLiteral("Erläuterung"), QStringLiteral("Original"), QStringLiteral("Übersetzung (Ihr Text)")});
  gridMessages->verticalHeader()->hide();
  // Rows grow with their wrapped explanations, so nothing is cut off.
  gridMessages->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  gridMessages->setAlternatingRowColors(true);
  // The view does not take ownership of a delegate, so the grid is also passed as its parent to
  // have it deleted along with the grid.
  gridMessages->setItemDelegateForColumn(mcText, new TMessageDelegate(gridMessages));
  gridMessages->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
  // Every cell needs its item before the first Refresh, which uses the text column's items without
  // a null check.
  for (int row = 0; row < kMessageCount; ++row) {
    gridMessages->setItem(row, mcNumber, FixedItem(QString::number(row + 1)));
    gridMessages->setItem(row, mcExplanation, FixedItem(ToQString(MessageExplanation(row))));
    gridMessages->setItem(row, mcOriginal, FixedItem(ToQString(DefaultMessageText(row))));
    gridMessages->setItem(row, mcText, new QTableWidgetItem);
  }
  // The user's text takes what the others leave.
  gridMessages->setColumnWidth(mcNumber, 32);
  gridMessages->setColumnWidth(mcExplanation, 190);
  gridMessages->setColumnWidth(mcOriginal, 190);
  gridMessages->horizontalHeader()->setStretchLastSection(true);
  column->addWidget(gridMessages);
  // Connected after the rows are built, so creating the items does not reach OnItemChanged.
  connect(gridMessages, &QTableWidget::itemChanged, this, &TMessagesPage::OnItemChanged);
  connect(gridMessages, &QTableWidget::cellDoubleClicked, this, &TMessagesPage::OnCellDoubleClicked);
  Refresh();
}

// setText emits itemChanged at once, inside the loop. Without the flag each row would be written
// back to the document and reported as a change by the user, although only the display was brought
// up to date.
void TMessagesPage::Refresh() {
  FFilling = true;
  for (int row = 0; row < kMessageCount; ++row) gridMessages->item(row, mcText)->setText(ToQString(FDocument.Message(row)));
  FFilling = false;
}

std::vector<int> TMessagesPage::ColumnWidths() const {
  std::vector<int> widths;
  for (int column = 0; column < mcCount; ++column) widths.push_back(gridMessages->columnWidth(column));
  return widths;
}

void TMessagesPage::SetColumnWidths(const std::vector<int>& widths) {
  // A list that is too short or too long is fine: {32, 0, 250} sets the number and original
  // columns and leaves the explanation and text columns as they are.
  for (int column = 0; column < mcCount && column < static_cast<int>(widths.size()); ++column)
    if (widths[static_cast<size_t>(column)] > 0) gridMessages->setColumnWidth(column, widths[static_cast<size_t>(column)]);
}

void TMessagesPage::OnItemChanged(QTableWidgetItem* item) {
  // Passes only edits of the user's own text; the item's row serves directly as the message index.
  if (FFilling || item->column() != mcText) return;
  FDocument.SetMessage(item->row(), ToUtf8(item->text()));
  emit Changed();
}

// A double click on an original takes it as the row's text.
void TMessagesPage::OnCellDoubleClicked(int row, int column) {
  if (column != mcOriginal) return;
  FDocument.ResetMessage(row);
  Refresh();
  emit Changed();
}

void TMessagesPage::OpenTable() {
  const auto file = FFiles.OpenFile(QStringLiteral("Auswahl eine Nachrichten-Tabelle"), QString(),
                                    QString::fromUtf8(kOpenFilter));
  if (!file) return;
  try {
    // The file is read completely before SetMessages is called, so a read error leaves the
    // document as it was. The return in the handler then skips both the refill and the signal.
    FDocument.SetMessages(ReadMessageTableFile(ToPath(*file)));
  } catch (const std::exception& error) {
    FBoxes.Show(ToQString(error.what()), EditorTitle(), TBoxIcon::biError);
    return;
  }
  Refresh();
  emit Changed();
}

void TMessagesPage::SaveTable() {
  const auto file = FFiles.SaveFile(QStringLiteral("Speichern einer Nachrichten-Tabelle"), QString(),
                                    QString::fromUtf8(kSaveFilter), QStringLiteral("tra"));
  if (!file) return;
  const TTextMessageTable table = FDocument.MessagesForSave();
  try {
    // The file is the table's bytes exactly as they lie in memory, so any change to the layout of
    // TTextMessageTable also changes the .tra format. Saving leaves the document alone and
    // therefore emits no Changed.
    ReplaceWholeFile(ToPath(*file), std::string_view(reinterpret_cast<const char*>(&table), sizeof table));
  } catch (const std::exception& error) {
    FBoxes.Show(ToQString(error.what()), EditorTitle(), TBoxIcon::biError);
  }
}

void TMessagesPage::ResetToOriginal() {
  // Asks first because the reset replaces all the user's texts at once; any answer but yes leaves
  // the document untouched.
  if (!FBoxes.AskYesNo(QStringLiteral("Sind Sie sicher, dass Sie die Übersetzung mit dem Originaltext überschreiben möchten?"),
                       window()->windowTitle(), TBoxIcon::biQuestion))
    return;
  FDocument.ResetMessages();
  Refresh();
  emit Changed();
}

}  // namespace pakton
