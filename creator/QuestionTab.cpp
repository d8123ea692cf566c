/*
 * Limits the question to kQuestionLength characters and shows how many are left. Every change of
 * the memo, typed, pasted or set through SetQuestion, runs through TextChanged, which shortens the
 * memo if needed and then refreshes the counter. Question and Preview read the memo afresh, so the
 * text is held nowhere else.
 */
#include "creator/QuestionTab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "creator/FastEditRules.h"
#include "gui/MessageBoxes.h"
#include "gui/QtConvert.h"

namespace pakton {

TQuestionTab::TQuestionTab(TMessageBoxes& boxes, QWidget* parent) : QWidget(parent), FBoxes(boxes) {
  setObjectName(QStringLiteral("tsAbfrage"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(
      QStringLiteral("Diese Frage stellt das Paket vor der Passwortabfrage. Antwortet der Empfänger mit \"Nein\", "
                     "endet das Paket (unverschlüsselt):"),
      this));
  memAbfrage = new QPlainTextEdit(this);
  memAbfrage->setObjectName(QStringLiteral("memAbfrage"));
  layout->addWidget(memAbfrage, 1);
  auto* row = new QHBoxLayout;
  lblAbfrageZeichen = new QLabel(this);
  lblAbfrageZeichen->setObjectName(QStringLiteral("lblAbfrageZeichen"));
  auto* btnVorschau = new QPushButton(QStringLiteral("Vorschau"), this);
  btnVorschau->setObjectName(QStringLiteral("btnAbfrageVorschau"));
  row->addWidget(lblAbfrageZeichen, 1);
  row->addWidget(btnVorschau);
  layout->addLayout(row);
  connect(memAbfrage, &QPlainTextEdit::textChanged, this, &TQuestionTab::TextChanged);
  connect(btnVorschau, &QPushButton::clicked, this, &TQuestionTab::Preview);
  // No textChanged has come yet, so this call gives the counter its first text.
  TextChanged();
}

// Trimming happens only on reading; spaces at either end still count towards the limit.
QString TQuestionTab::Question() const { return memAbfrage->toPlainText().trimmed(); }

void TQuestionTab::SetQuestion(const QString& text) { memAbfrage->setPlainText(text); }

// Typed or pasted text beyond the limit is cut off where it was put in.
void TQuestionTab::TextChanged() {
  QString text = memAbfrage->toPlainText();
  if (text.size() > kQuestionLength) {
    QTextCursor cursor = memAbfrage->textCursor();
    const int excess = static_cast<int>(text.size()) - kQuestionLength;
    // The cursor stands behind what was just put in, so the excess goes from the end of that
    // piece. With a limit of 256, pasting 10 characters at 100 into 250 gives 260: excess 4,
    // cursor 110, at 106, and 106 to 109 are removed.
    const int at = std::max(0, cursor.position() - excess);
    text.remove(at, excess);
    // Without the blocker, setPlainText would call this method again from within itself.
    const QSignalBlocker blocker(memAbfrage);
    memAbfrage->setPlainText(text);
    // setPlainText put the cursor back to the start, so it is fetched anew and set to the cut.
    cursor = memAbfrage->textCursor();
    cursor.setPosition(at);
    memAbfrage->setTextCursor(cursor);
  }
  lblAbfrageZeichen->setText(ToQString(QuestionCounter(static_cast<int>(memAbfrage->toPlainText().size()))));
}

// Only the look of the box matters here; the answer is dropped.
void TQuestionTab::Preview() { FBoxes.AskYesNo(Question(), QStringLiteral("Hinweis"), TBoxIcon::biQuestion); }

}  // namespace pakton
