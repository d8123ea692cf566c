/*
 * Drives search and replace in a text control it does not own, from a dialog that stays open
 * beside it. The editor's own cursor is the shared state: FindNext starts from it and leaves the
 * match selected there, and ReplaceOne replaces that selection only if it still matches the search
 * field and flags. ReplaceAll ignores the cursor and walks the whole document. The editor is held
 * by reference and must outlive the dialog.
 */
#include "creator/FindReplaceDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace pakton {

TFindReplaceDialog::TFindReplaceDialog(QTextEdit& editor, QWidget* parent) : QDialog(parent), FEditor(editor) {
  setObjectName(QStringLiteral("dlgSuchen"));
  auto* grid = new QGridLayout(this);
  edtSuchen = new QLineEdit(this);
  edtSuchen->setObjectName(QStringLiteral("edtSuchen"));
  edtErsetzen = new QLineEdit(this);
  edtErsetzen->setObjectName(QStringLiteral("edtErsetzen"));
  FReplaceLabel = new QLabel(QStringLiteral("Ersetzen durch:"), this);
  cbCase = new QCheckBox(QStringLiteral("Groß-/Kleinschreibung beachten"), this);
  cbWholeWord = new QCheckBox(QStringLiteral("Nur ganzes Wort"), this);
  auto* btnWeiter = new QPushButton(QStringLiteral("Weitersuchen"), this);
  btnWeiter->setDefault(true);
  btnErsetzen = new QPushButton(QStringLiteral("Ersetzen"), this);
  btnAlleErsetzen = new QPushButton(QStringLiteral("Alle ersetzen"), this);
  auto* btnSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
  FResult = new QLabel(this);
  grid->addWidget(new QLabel(QStringLiteral("Suchen nach:"), this), 0, 0);
  grid->addWidget(edtSuchen, 0, 1);
  grid->addWidget(btnWeiter, 0, 2);
  grid->addWidget(FReplaceLabel, 1, 0);
  grid->addWidget(edtErsetzen, 1, 1);
  grid->addWidget(btnErsetzen, 1, 2);
  grid->addWidget(cbCase, 2, 0, 1, 2);
  grid->addWidget(btnAlleErsetzen, 2, 2);
  grid->addWidget(cbWholeWord, 3, 0, 1, 2);
  grid->addWidget(btnSchliessen, 3, 2);
  grid->addWidget(FResult, 4, 0, 1, 3);
  connect(btnWeiter, &QPushButton::clicked, this, &TFindReplaceDialog::FindNext);
  connect(btnErsetzen, &QPushButton::clicked, this, &TFindReplaceDialog::ReplaceOne);
  // ReplaceAll only returns its count, so the message is written here; a direct call leaves the
  // label alone.
  connect(btnAlleErsetzen, &QPushButton::clicked, this, [this] {
    FResult->setText(QStringLiteral("%1 Stelle(n) ersetzt").arg(ReplaceAll()));
  });
  connect(btnSchliessen, &QPushButton::clicked, this, &QDialog::close);
}

void TFindReplaceDialog::Open(bool replace) {
  setWindowTitle(replace ? QStringLiteral("Ersetzen") : QStringLiteral("Suchen"));
  for (QWidget* widget : {static_cast<QWidget*>(FReplaceLabel), static_cast<QWidget*>(edtErsetzen),
                          static_cast<QWidget*>(btnErsetzen), static_cast<QWidget*>(btnAlleErsetzen)})
    widget->setVisible(replace);
  // Without a selection the last search text stays.
  if (FEditor.textCursor().hasSelection()) edtSuchen->setText(FEditor.textCursor().selectedText());
  FResult->clear();
  show();
  raise();
  edtSuchen->setFocus();
  edtSuchen->selectAll();
}

QTextDocument::FindFlags TFindReplaceDialog::Flags() const {
  QTextDocument::FindFlags flags;
  if (cbCase->isChecked()) flags |= QTextDocument::FindCaseSensitively;
  if (cbWholeWord->isChecked()) flags |= QTextDocument::FindWholeWords;
  return flags;
}

bool TFindReplaceDialog::FindNext() {
  const QString text = edtSuchen->text();
  if (text.isEmpty()) return false;
  // A search from a cursor begins at the end of its selection, so the match selected last is not
  // found again before the others.
  QTextCursor found = FEditor.document()->find(text, FEditor.textCursor(), Flags());
  if (found.isNull()) found = FEditor.document()->find(text, 0, Flags());
  FResult->setText(found.isNull() ? QStringLiteral("\"%1\" wurde nicht gefunden.").arg(text) : QString());
  if (found.isNull()) return false;
  FEditor.setTextCursor(found);
  return true;
}

bool TFindReplaceDialog::SelectionMatches() const {
  const QTextCursor cursor = FEditor.textCursor();
  if (!cursor.hasSelection()) return false;
  // Searching again from the selection's start settles whether it is a match: for "an" in
  // "banana", a selected "ana" fails because the ends differ.
  const QTextCursor again = FEditor.document()->find(edtSuchen->text(), cursor.selectionStart(), Flags());
  return !again.isNull() && again.selectionStart() == cursor.selectionStart() && again.selectionEnd() == cursor.selectionEnd();
}

void TFindReplaceDialog::ReplaceOne() {
  if (SelectionMatches()) FEditor.textCursor().insertText(edtErsetzen->text());
  FindNext();
}

int TFindReplaceDialog::ReplaceAll() {
  const QString text = edtSuchen->text();
  if (text.isEmpty()) return 0;
  int count = 0;
  // The block opened through this cursor also covers edits made through other cursors of the
  // document, which makes all replacements one undo step. It must be closed before returning.
  QTextCursor edit(FEditor.document());
  edit.beginEditBlock();
  // The search goes on behind the inserted text, so replacements are not searched themselves: "a"
  // to "aa" in "aa" gives "aaaa" with a count of 2, and the loop ends.
  for (QTextCursor found = FEditor.document()->find(text, 0, Flags()); !found.isNull();
       found = FEditor.document()->find(text, found, Flags())) {
    found.insertText(edtErsetzen->text());
    ++count;
  }
  edit.endEditBlock();
  return count;
}

}  // namespace pakton
