#pragma once
// The first step: the files of the package, added by dialog or by drop, the counter with
// its limit, the file to show or start after extraction and the installer box.

#include <QHash>
#include <QIcon>
#include <QStringList>
#include <QWidget>

#include "creator/CreatorServices.h"
#include "creator/CreatorSession.h"
#include "creator/FileList.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace pakton {

class TClickableLabel;
class TDropResolver;
class TFileListView;

// File icons come from the desktop's icon theme; without a desktop (a bare X server) from
// Adwaita, which has an icon for every kind of file.
void UseFallbackIconTheme();

class TFilesPage : public QWidget {
  Q_OBJECT
public:
  TFilesPage(const TCreatorSession& session, TCreatorServices& services, QWidget* parent = nullptr);

  const TFileList& List() const { return FList; }
  // The list as start-up or a job gives it.
  void ReplaceFiles(const std::vector<std::string>& paths);
  // The jobs the drop-down of "Lade Job" offers.
  void SetJobHistory(const QStringList& paths);
  // A job's file to show or start (empty for none) and its installer box.
  void MarkExecuteFile(const std::string& path, bool installer);
  // A drop is being resolved: the list, adding and removing wait.
  bool Resolving() const;
  void CancelResolving();

  void AddFiles();
  void RemoveSelected();
  void MarkSelectedForExecution();
  // Lines between the entries, as the settings ask.
  void ShowGridLines(bool on);

signals:
  void ListChanged();
  void ResolvingChanged(bool resolving);
  void LogLine(const QString& line);
  void PinToggled(bool onTop);
  // "Lade Job" and its drop-down; ignored while a drop is being resolved.
  void LoadJobClicked();
  void HistoryJobChosen(const QString& path);
  void ClearHistoryClicked();

private:
  void BuildList();
  void BuildExecuteRow();
  QWidget* BuildLoadJob();
  void AddFile(const QString& path);
  void ResolveDrop(const QStringList& paths);
  void UpdateFileCounter();
  void ShowExecuteFile();
  void InstallerToggled(bool on);
  void ShowSelectedPath();
  QIcon IconOf(const QString& path);

  const TCreatorSession& FSession;
  TCreatorServices& FServices;
  TFileList FList;
  TDropResolver* FResolver;
  QHash<QString, QIcon> FIcons;  // by MIME type

  QPushButton* btnHinzufuegen;
  QPushButton* btnEntfernen;
  QPushButton* btnSelectAll;
  QToolButton* btnPIN;
  QToolButton* btnLoadJob;
  TFileListView* lvFiles;
  QLabel* pathEllips;
  QLabel* lblCounter;
  QLabel* lblExecuteCaption;
  TClickableLabel* lblExecute;
  QCheckBox* cbIsInstaller;
};

}  // namespace pakton
