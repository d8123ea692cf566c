#pragma once
// "Tabstopps": the stops of the selected paragraphs, positions in centimetres.

#include <QDialog>
#include <QList>
#include <QTextOption>

class QComboBox;
class QDoubleSpinBox;
class QListWidget;

namespace pakton {

class TTabStopsDialog : public QDialog {
  Q_OBJECT
public:
  TTabStopsDialog(const QList<QTextOption::Tab>& stops, QWidget* parent = nullptr);

  // Ascending by position.
  QList<QTextOption::Tab> Stops() const { return FStops; }
  // Adds the stop at the position and kind of the fields, replacing one at that position.
  void AddStop();
  void RemoveSelected();

  QDoubleSpinBox* PositionField() const { return edtPosition; }
  QComboBox* KindField() const { return cbKind; }

private:
  void ShowStops();

  QList<QTextOption::Tab> FStops;
  QListWidget* lbStops;
  QDoubleSpinBox* edtPosition;
  QComboBox* cbKind;
};

}  // namespace pakton
