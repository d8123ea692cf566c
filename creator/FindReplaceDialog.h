#pragma once
// "Suchen" and "Ersetzen" over a text control, without a window of its own per search:
// one dialog that stays open beside the editor.

#include <QDialog>
#include <QTextDocument>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace pakton {

class TFindReplaceDialog : public QDialog {
  Q_OBJECT
public:
  TFindReplaceDialog(QTextEdit& editor, QWidget* parent = nullptr);

  // Shows the dialog with or without its replace row.
  void Open(bool replace);
  // The next match after the cursor, from the start again at the end; false when none.
  bool FindNext();
  // Replaces the selected match, then finds the next one.
  void ReplaceOne();
  // Every match in one undo step; returns how many.
  int ReplaceAll();

  QLineEdit* FindField() const { return edtSuchen; }
  QLineEdit* ReplaceField() const { return edtErsetzen; }

private:
  QTextDocument::FindFlags Flags() const;
  bool SelectionMatches() const;

  QTextEdit& FEditor;
  QLineEdit* edtSuchen;
  QLineEdit* edtErsetzen;
  QLabel* FReplaceLabel;
  QCheckBox* cbCase;
  QCheckBox* cbWholeWord;
  QPushButton* btnErsetzen;
  QPushButton* btnAlleErsetzen;
  QLabel* FResult;
};

}  // namespace pakton
