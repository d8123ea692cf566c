#pragma once
// "Abfrage": the question the package asks before its password, at most 256 characters,
// with the count of those left and a preview as the recipient sees it.

#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace pakton {

class TMessageBoxes;

class TQuestionTab : public QWidget {
  Q_OBJECT
public:
  TQuestionTab(TMessageBoxes& boxes, QWidget* parent = nullptr);

  // Trimmed, as the writer takes it; empty: no question.
  QString Question() const;
  void SetQuestion(const QString& text);
  void Preview();

  QPlainTextEdit* Memo() const { return memAbfrage; }
  QLabel* Counter() const { return lblAbfrageZeichen; }

private:
  void TextChanged();

  TMessageBoxes& FBoxes;
  QPlainTextEdit* memAbfrage;
  QLabel* lblAbfrageZeichen;
};

}  // namespace pakton
