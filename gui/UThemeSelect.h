#pragma once
// TfmThemeSelect: the modal dialog in which the user picks a theme of the themes folder,
// grouped by first letter, filtered while typing, with a preview; it can delete a theme.
// The wizard and the theme editor share it. The list's logic is TThemeList; this class
// scans, shows and forwards input.
//
// Callers create it, set the folder, show the delete button if they want it, show it modally
// and read SelectedTheme (empty: cancelled).

#include <QDialog>
#include <QString>

#include <vector>

#include "documents/FScanner.h"
#include "gui/QtScanDispatcher.h"
#include "gui/ThemeFiles.h"
#include "gui/ThemeList.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace pakton {

class TMessageBoxes;

class TfmThemeSelect : public QDialog {
  Q_OBJECT
public:
  explicit TfmThemeSelect(TMessageBoxes& boxes, QWidget* parent = nullptr);
  ~TfmThemeSelect() override;

  // The folder whose theme files are listed (FDirectory); set before the dialog is shown.
  void SetDirectory(const QString& directory) { FDirectory = directory; }
  const QString& Directory() const { return FDirectory; }
  // The chosen theme file's full path; empty when the user cancelled or nothing is selected.
  const QString& SelectedTheme() const { return FSelectedTheme; }
  // The delete button is hidden unless the caller shows it (the editor does).
  void SetDeleteButtonVisible(bool visible);
  // How the theme's files are removed; tests put in one that fails.
  void SetFileRemover(TRemoveFile remove) { FRemove = std::move(remove); }

  void reject() override;  // "Abbruch" and Escape: SelectedTheme becomes empty

signals:
  // The list shows the result of a scan: after the dialog was shown, and after a deletion.
  void Filled();

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildControls();
  void Fill();
  void OnFileFound(const std::string& name, const std::string& folder);
  void OnScanDone();
  void OnFilterEdited(const QString& text);
  void OnRowClicked(int row);
  void OnDelete();
  void ShowRows();
  void ShowSelection();
  void SetSelectedTheme(const QString& theme);

  TMessageBoxes& FBoxes;
  TRemoveFile FRemove = RemoveFile;
  QString FDirectory;
  QString FSelectedTheme;
  TThemeList FList;
  std::vector<TThemeFile> FFound;
  bool FShowingRows = false;  // the list widget is being updated from FList

  QLineEdit* SearchBox1;
  QListWidget* AdvSearchList1;
  QLabel* lblMatches;
  QLabel* imgPreview;
  QPushButton* btnSelect;
  QPushButton* btnCancel;
  QToolButton* btnDeleteTheme;

  TQtScanDispatcher FDispatcher;
  TBaseScanner scanner{FDispatcher};  // destroyed before the dispatcher it posts to
};

}  // namespace pakton
