#pragma once
// Resolves the paths of one drop into files: a file comes as it is, a folder is walked by
// the scanner on its worker thread, one folder at a time and each folder once per drop.
// The window's event loop keeps running meanwhile; nothing waits in a nested loop.

#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>

#include "gui/QtScanDispatcher.h"

namespace pakton {

class TBaseScanner;

class TDropResolver : public QObject {
  Q_OBJECT
public:
  explicit TDropResolver(QObject* parent = nullptr);
  ~TDropResolver() override;

  // False, and nothing happens, while a drop is being resolved.
  bool Start(const QStringList& paths);
  bool Running() const { return FRunning; }
  // The scan stops at its next file and the paths not reached are skipped.
  void Cancel();

signals:
  void FileFound(const QString& path);
  void LogLine(const QString& line);
  void Finished();

private:
  void ResolveNext();
  bool ScanFolder(const QString& folder);
  void ScanDone();

  TQtScanDispatcher FDispatcher;
  std::unique_ptr<TBaseScanner> FScanner;
  QStringList FPending;
  QSet<QString> FResolved;  // folders walked during this drop
  QString FFolder;          // the folder being walked
  bool FRunning = false;
  bool FCancel = false;
};

}  // namespace pakton
