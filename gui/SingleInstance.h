#pragma once
// One running instance per user: the first start holds a lock file in the runtime folder
// ($XDG_RUNTIME_DIR) and listens on a local socket beside it; a later start hands its
// arguments (and its working folder, for relative paths) to the first and ends.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLockFile;
class QWidget;

namespace pakton {

enum class TInstanceRole {
  irFirst,        // this process runs; later starts reach it through ArgumentsReceived
  irHandedOver,   // another instance runs and has the arguments; this one should end
  irUnreachable,  // another instance holds the lock but did not answer
};

class TSingleInstance : public QObject {
  Q_OBJECT
public:
  // name: the base name of the lock file and the socket in the runtime folder.
  explicit TSingleInstance(const QString& name, QObject* parent = nullptr);
  ~TSingleInstance() override;

  TInstanceRole Start(const QStringList& arguments);

  // The runtime folder: $XDG_RUNTIME_DIR, or Qt's private fallback when it is unset.
  static QString Folder();

signals:
  void ArgumentsReceived(const QStringList& arguments, const QString& workingFolder);

private:
  bool Listen();
  bool HandOver(const QStringList& arguments) const;
  void Accept();

  QString FLockPath, FSocketPath;
  std::unique_ptr<QLockFile> FLock;
  QLocalServer* FServer = nullptr;
};

// Restores a minimised window and brings it to the front.
void BringToFront(QWidget* window);

}  // namespace pakton
