/*
 * Lets one process per lock name keep running and passes later starts on to it. Start tries the
 * lock without waiting: the holder listens on the socket, while a process that fails to get the
 * lock connects there, sends its arguments and working folder, and waits for a one-byte answer.
 * Accept runs from the event loop, so the first instance answers later starts only while that loop
 * turns.
 */
#include "gui/SingleInstance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include "gui/QtConvert.h"
#include "platform/Folders.h"

namespace pakton {

namespace {

constexpr int kHandOverMs = 5000;
constexpr char kReceived = '1';

}  // namespace

// FLock is built from FLockPath, and members are initialised in declaration order, so FLockPath
// must stay declared before FLock.
TSingleInstance::TSingleInstance(const QString& name, QObject* parent)
    : QObject(parent),
      FLockPath(QDir(Folder()).filePath(name + QStringLiteral(".lock"))),
      FSocketPath(QDir(Folder()).filePath(name + QStringLiteral(".socket"))),
      FLock(std::make_unique<QLockFile>(FLockPath)) {}

// Defined here because the header only forward-declares QLockFile, and unique_ptr needs the
// complete type to delete it.
TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::Folder() {
  const QString runtime = PathToQString(RuntimeFolder());
  return runtime.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : runtime;
}

TInstanceRole TSingleInstance::Start(const QStringList& arguments) {
  // A lock left by an instance that died is taken over (its process no longer exists).
  if (FLock->tryLock(0)) return Listen() ? TInstanceRole::irFirst : TInstanceRole::irUnreachable;
  return HandOver(arguments) ? TInstanceRole::irHandedOver : TInstanceRole::irUnreachable;
}

// Call only with the lock held: removeServer would otherwise cut a living first instance off from
// its socket path.
bool TSingleInstance::Listen() {
  FServer = new QLocalServer(this);
  FServer->setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(FSocketPath);  // a socket left by an instance that died
  if (!FServer->listen(FSocketPath)) return false;
  connect(FServer, &QLocalServer::newConnection, this, &TSingleInstance::Accept);
  return true;
}

// The first instance may hold the lock a moment before it listens: keep trying until the
// deadline.
bool TSingleInstance::HandOver(const QStringList& arguments) const {
  // The field order, arguments then folder, must match what Accept reads.
  QByteArray message;
  QDataStream out(&message, QIODevice::WriteOnly);
  out << arguments << QDir::currentPath();
  const QDeadlineTimer deadline(kHandOverMs);
  while (!deadline.hasExpired()) {
    QLocalSocket socket;
    socket.connectToServer(FSocketPath);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
      // Only a failed connection is retried; once connected, a failed write or a missing answer
      // ends the attempt.
      QThread::msleep(50);
      continue;
    }
    socket.write(message);
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) return false;
    // The first confirms once it has the whole message.
    return socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())) &&
           socket.read(1) == QByteArray(1, kReceived);
  }
  return false;
}

void TSingleInstance::Accept() {
  while (QLocalSocket* socket = FServer->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      QDataStream in(socket);
      // A message may arrive in pieces. A failed commit rolls the socket back, so the next
      // readyRead decodes again from the first byte.
      in.startTransaction();
      QStringList arguments;
      QString workingFolder;
      in >> arguments >> workingFolder;
      if (!in.commitTransaction()) return;  // the rest is still on its way
      socket->write(QByteArray(1, kReceived));
      socket->flush();
      emit ArgumentsReceived(arguments, workingFolder);
    });
  }
}

void BringToFront(QWidget* window) {
  window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace pakton
