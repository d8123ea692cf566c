#pragma once
// The page "Meldungen / Steuerung": the message table of the theme as a grid (number,
// explanation, original text, the user's text), message table files, and the reset of every
// text to its original.

#include <QWidget>

#include <vector>

class QTableWidget;
class QTableWidgetItem;

namespace pakton {

class TFileDialogs;
class TMessageBoxes;
class TThemeDocument;

class TMessagesPage : public QWidget {
  Q_OBJECT
public:
  enum TColumn { mcNumber, mcExplanation, mcOriginal, mcText, mcCount };

  TMessagesPage(TThemeDocument& document, TMessageBoxes& boxes, TFileDialogs& files, QWidget* parent = nullptr);

  // Shows the document's message table.
  void Refresh();

  std::vector<int> ColumnWidths() const;
  // Widths of 0 keep a column's own width.
  void SetColumnWidths(const std::vector<int>& widths);

  // Message table files.
  void OpenTable();
  void SaveTable();
  // After the question, every text becomes its original.
  void ResetToOriginal();

signals:
  // A text of the table changed.
  void Changed();

private:
  void OnItemChanged(QTableWidgetItem* item);
  void OnCellDoubleClicked(int row, int column);

  TThemeDocument& FDocument;
  TMessageBoxes& FBoxes;
  TFileDialogs& FFiles;
  QTableWidget* gridMessages;
  bool FFilling = false;  // the grid is being filled from the document
};

}  // namespace pakton
