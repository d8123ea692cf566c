#pragma once
// The progress window of a download: file, source and target, progress, throughput, time
// so far and time left, and "Abbruch".

#include <QDialog>
#include <QUrl>

class QLabel;
class QProgressBar;
class QPushButton;

namespace pakton {

class TDownloadDialog : public QDialog {
  Q_OBJECT
public:
  TDownloadDialog(const QUrl& source, const QString& target, QWidget* parent = nullptr);

  void ShowProgress(qint64 received, qint64 total, qint64 elapsedMs);

signals:
  void CancelClicked();

private:
  QLabel* lblFile;
  QLabel* lblFrom;
  QLabel* lblTo;
  QProgressBar* pbProgress;
  QLabel* lblRate;
  QLabel* lblRemaining;
  QLabel* lblElapsed;
  QPushButton* btnCancel;
};

// "1:05" for 65 seconds, hours in front where there are any.
QString DurationText(qint64 seconds);

}  // namespace pakton
