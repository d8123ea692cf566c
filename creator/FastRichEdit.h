#pragma once
// TfastRichEdit: the rich-text editor of the info text (a modal dialog) and of the
// confidential message (embedded in its page). What it holds is what the styled-text model
// holds, so the text it hands on is the text the package shows.

#include <QDialog>
#include <QTextCharFormat>

#include <functional>
#include <string>

#include "documents/RichText.h"

class QAction;
class QComboBox;
class QFontComboBox;
class QLabel;
class QMenu;
class QToolBar;
class QWidget;

namespace pakton {

class TColorDialogs;
class TFileDialogs;
class TFindReplaceDialog;
class TMessageBoxes;
class TRichEditArea;

class TfastRichEdit : public QDialog {
  Q_OBJECT
public:
  TfastRichEdit(TMessageBoxes& boxes, TFileDialogs& dialogs, TColorDialogs& colors, QWidget* parent = nullptr);
  ~TfastRichEdit() override;

  bool ButtomToolbarVisible() const;
  void SetButtomToolbarVisible(bool visible);
  bool IsModal() const { return FIsModal; }
  void SetIsModal(bool modal) { FIsModal = modal; }
  bool IsCanceled() const { return FIsCanceled; }
  QString OpenSavePath() const { return FOpenSavePath; }
  void SetOpenSavePath(const QString& folder) { FOpenSavePath = folder; }
  // The confidential message: never saved unasked, and a save warns that the file is clear text.
  void SetConfidential(bool confidential) { FConfidential = confidential; }
  // "Übernehmen" or "Abbruch" of a form that is not modal.
  std::function<void(TfastRichEdit& sender)> OnDone;

  // The text with typed addresses marked as links.
  TRichText RichText() const;
  void SetRichText(const TRichText& text);
  std::string Rtf() const;
  void SetRtf(std::string_view rtf);
  QString PlainText() const;
  QString FileName() const { return FFileName; }
  bool Modified() const;
  TRichEditArea* Editor() const { return redtText; }
  bool PrintingEnabled() const;

  // The question before modified text is left; true when the form may go on.
  bool DoClose();
  // "Speichern" and "Speichern unter...": false when nothing was written.
  bool Save();
  bool SaveAs();
  // "Neu..." and "Öffnen..." (and a dropped file) after the question above.
  void NewDocument();
  void OpenDocument();
  void OpenFile(const QString& path);

  // The format commands, on the selection or the word at the cursor.
  void SetColor(const std::optional<TRichColor>& color);
  void ToggleBullets(bool on);
  void ChangeIndent(int twips);
  void ShowStatistics();

  // "Übernehmen" and "Abbruch".
  void Apply();
  void Cancel();

public slots:
  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  QWidget* BuildMenus();
  QToolBar* BuildFormatBar();
  QMenu* BuildColorMenu();
  QWidget* BuildButtonRow();
  void MergeFormat(const QTextCharFormat& format);
  void ShowCharFormat();
  void ShowCursorPosition();
  void ShowModified();
  void SetDocumentName(const QString& name);
  bool WriteTo(const QString& path);
  void EditTabStops();
  void InsertDateTime();
  void Print();
  void PrintPreview();

  TMessageBoxes& FBoxes;
  TFileDialogs& FDialogs;
  TColorDialogs& FColors;
  bool FIsModal = false;
  bool FIsCanceled = false;
  bool FConfidential = false;
  QString FOpenSavePath;
  QString FFileName;
  bool FPrinterReady = false;

  TRichEditArea* redtText;
  QFontComboBox* cbFontName;
  QComboBox* cbFontSize;
  QAction* FBold;
  QAction* FItalic;
  QAction* FUnderline;
  QAction* FSubscript;
  QAction* FSuperscript;
  QAction* FAlignLeft;
  QAction* FAlignCenter;
  QAction* FAlignRight;
  QAction* FBullets;
  QAction* FPrint;
  QAction* FPrintPreview;
  QLabel* FPosition;
  QLabel* FModifiedLabel;
  QWidget* pnlButtons;
  TFindReplaceDialog* FFind = nullptr;
};

}  // namespace pakton
