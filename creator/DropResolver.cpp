#include "creator/DropResolver.h"

#include <QFileInfo>

#include "creator/StartupArguments.h"
#include "documents/FScanner.h"
#include "gui/QtConvert.h"

namespace pakton {

namespace {

QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

}  // namespace

TDropResolver::TDropResolver(QObject* parent) : QObject(parent), FScanner(std::make_unique<TBaseScanner>(FDispatcher)) {
  // A new scanner looks for every name, recursively, not into ZIP archives.
  FScanner->ScanStrategy = TScanStrategy::ssSpecifiedDir;
  FScanner->Attributes = TFileAttributes{TFileAttribute::tfaArchive};  // regular files only
  FScanner->SkipUndatable = true;
  FScanner->Priority = TThreadPriority::tpNormal;
  FScanner->OnFileFound = [this](TBaseScanner& sender, const std::string& name, const std::string& path, int,
                                 int64_t, TDateTime) {
    if (FCancel) {
      sender.Stop();
      return;
    }
    QString file = ToQString(path);
    if (!file.endsWith(QLatin1Char('/'))) file += QLatin1Char('/');
    emit FileFound(file + ToQString(name));
  };
  FScanner->OnProcessDone = [this](TBaseScanner& sender, int64_t, int64_t) {
    if (sender.ScanThread()->GetStatus() != 0) emit LogLine(QStringLiteral("Fehler: ") + ToQString(sender.ScanThread()->Current()));
    // The scanner counts as running until this returns, so the next folder waits a turn.
    QMetaObject::invokeMethod(this, &TDropResolver::ScanDone, Qt::QueuedConnection);
  };
}

TDropResolver::~TDropResolver() = default;

bool TDropResolver::Start(const QStringList& paths) {
  if (FRunning) return false;
  FRunning = true;
  FCancel = false;
  FResolved.clear();
  FPending = paths;
  ResolveNext();
  return true;
}

void TDropResolver::Cancel() {
  if (!FRunning) return;
  FCancel = true;
  FScanner->Stop();
}

void TDropResolver::ResolveNext() {
  while (!FPending.isEmpty() && !FCancel) {
    const QString path = FPending.takeFirst();
    const QFileInfo info(path);
    if (info.isDir()) {
      emit LogLine(QStringLiteral("Löse Verzeichnis ") + Quoted(path) + QStringLiteral(" auf"));
      if (ScanFolder(path)) return;  // goes on when the scan is done
      emit LogLine(QStringLiteral("Verzeichnis ") + Quoted(path) + QStringLiteral(" aufgelöst"));
    } else if (info.exists()) {
      emit FileFound(path);
    }
  }
  FRunning = false;
  FCancel = false;
  emit Finished();
}

bool TDropResolver::ScanFolder(const QString& folder) {
  if (FResolved.contains(folder)) return false;
  FResolved.insert(folder);
  if (folder.contains(QLatin1Char(';')) || folder.trimmed() != folder) {
    // The scanner reads its folder as a trimmed list split at ";", which would cut this
    // name; such a rare folder is walked here at once.
    for (const std::string& file : ExpandPaths({ToPath(folder).string()})) emit FileFound(ToQString(file));
    return false;
  }
  FScanner->Directory = ToPath(folder).string();
  try {
    FScanner->Scan();
  } catch (const EScannerError& error) {
    emit LogLine(QStringLiteral("Fehler: ") + ToQString(error.what()));
    return false;
  }
  FFolder = folder;
  return true;
}

void TDropResolver::ScanDone() {
  emit LogLine(QStringLiteral("Verzeichnis ") + Quoted(FFolder) + QStringLiteral(" aufgelöst"));
  ResolveNext();
}

}  // namespace pakton
