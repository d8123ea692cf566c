#pragma once
// One theme pack fetched from the maker's web server into a file: HTTPS only (plain HTTP to
// the loopback address for tests), redirects only to such addresses, a size limit, progress
// for the dialog and cancel. No nested event loop: the end is a signal.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QUrl>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

namespace pakton {

class TThemePackDownload : public QObject {
  Q_OBJECT
public:
  static constexpr qint64 kMaxSize = 256ll << 20;

  explicit TThemePackDownload(QObject* parent = nullptr);
  ~TThemePackDownload() override;

  // HTTPS anywhere, HTTP only to this machine.
  static bool AllowedAddress(const QUrl& url);

  // Writes the body of a successful answer to file (an existing, private file).
  void Start(const QUrl& url, const QString& file);
  void Cancel();
  bool Running() const { return FReply != nullptr; }
  qint64 ElapsedMs() const { return FClock.elapsed(); }

signals:
  void Progress(qint64 received, qint64 total);
  // error is empty on success.
  void Finished(const QString& error);

private:
  void Write();
  void Finish();
  void Fail(const QString& error);

  QNetworkAccessManager* FNetwork;
  QNetworkReply* FReply = nullptr;
  QFile* FFile = nullptr;
  QString FError;
  qint64 FWritten = 0;
  QElapsedTimer FClock;
};

}  // namespace pakton
