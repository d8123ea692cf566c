#pragma once
// The restart with administrator rights: the program starts itself again through pkexec
// (our polkit action lets it reach the display) with "-elev=" and a command. The running
// program ends only once the new one reports that it is up; when pkexec is missing, the
// user refuses, or the start fails, it says so and goes on.

#include <QByteArray>
#include <QObject>
#include <QString>

class QProcess;

namespace pakton {

class TElevatedRestart : public QObject {
  Q_OBJECT
public:
  explicit TElevatedRestart(QObject* parent = nullptr);
  ~TElevatedRestart() override;

  // Nothing happens while a restart is under way.
  void Start(const QString& programFile, const QString& command);
  bool Running() const { return FProcess != nullptr; }

  // In the program pkexec started, once its window is shown: tells the waiting one.
  static void AnnounceStarted();

signals:
  void Started();
  void Failed(const QString& message);

private:
  void Fail(const QString& message);
  void ReadAnnouncement();

  QProcess* FProcess = nullptr;
  QByteArray FOutput;
};

}  // namespace pakton
