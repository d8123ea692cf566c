#pragma once
// One upload of a package to a service, ending in a public share link. Each service's
// flow is a subclass that chains its HTTP calls; this base sends them with the access
// token, renews a stale token once, reports progress, and ends the upload exactly once:
// with a link, with the reason it failed, or cancelled.

#include <QFile>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

#include "creator/cloud/CloudAccess.h"
#include "creator/cloud/CloudEndpoints.h"
#include "creator/cloud/CloudRules.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace pakton {

struct TCloudUploadResult {
  enum class TState { usDone, usFailed, usCancelled, usDeclined };  // declined: too large, the user said no
  TState State = TState::usFailed;
  QString Link;    // usDone: an https share link
  QString Reason;  // usFailed: why, for the log
  bool NeedsLogin = false;  // usFailed: the service refused the token and its renewal
};

class TCloudUpload : public QObject {
  Q_OBJECT
public:
  struct TContext {
    TCloudEndpoints Endpoints;
    TCloudAccess* Access = nullptr;
    QNetworkAccessManager* Network = nullptr;
    TCloudFolderNames* FolderNames = nullptr;  // shared by the runs of one program
    std::chrono::system_clock::time_point Started;
  };

  TCloudUpload(TContext context, QString file, QObject* parent = nullptr);
  ~TCloudUpload() override;

  void Start();
  // Aborts the running request; the upload ends as cancelled.
  void Cancel();
  bool IsFinished() const { return FFinished; }

signals:
  void Progress(qint64 done, qint64 total);
  void LogLine(const QString& line);
  void Finished(const pakton::TCloudUploadResult& result);

protected:
  struct TCall {
    QByteArray Method = "POST";
    QUrl Url;
    QList<std::pair<QByteArray, QByteArray>> Headers;
    QByteArray Body;
    bool Authorized = true;
    QList<int> Accepted;  // statuses outside 2xx the flow handles itself (409, 308, 404)
    qint64 ProgressBase = -1;  // the file offset of a body that is part of the package
  };
  using TAnswer = std::function<void(int status, const QByteArray& body, QNetworkReply& reply)>;

  virtual void Begin() = 0;
  void Send(TCall call, TAnswer answer);
  void Fail(const QString& reason);
  // Ends with the link when it is usable, otherwise fails.
  void Succeed(const QString& link);

  // The next folder name; called again after the service reported a folder of that name.
  QString NextFolderName();
  QString FileName() const;
  qint64 FileSize() const { return FSize; }
  // The package's bytes from offset; fails the upload and returns nothing when unreadable.
  std::optional<QByteArray> ReadPiece(qint64 offset, qint64 length);
  const TCloudEndpoints& Endpoints() const { return FContext.Endpoints; }
  QUrl ApiUrl(const QString& path) const;
  QUrl UploadUrl(const QString& path) const;
  bool UsesSession() const { return quint64(FSize) > FContext.Endpoints.SingleRequestLimit; }
  // The set piece size, rounded down to a whole number of the service's units.
  qint64 ChunkSize() const;
  // Pieces of a session must be multiples of this, except the last.
  virtual qint64 PieceUnit() const { return 1; }
  // The length of the piece starting at offset.
  qint64 PieceLength(qint64 offset) const { return std::min(ChunkSize(), FSize - offset); }
  // "bytes first-last/total" for a piece of the package.
  QByteArray ContentRange(qint64 offset, qint64 length) const;

private:
  void Dispatch(TCall call, TAnswer answer, bool mayRefresh);
  void OnReply(QNetworkReply* reply, TCall call, TAnswer answer, bool mayRefresh);
  void Finish(TCloudUploadResult result);

  TContext FContext;
  QString FPath;
  QFile FFile;
  qint64 FSize = 0;
  QNetworkReply* FReply = nullptr;  // the request under way
  bool FFinished = false;
  bool FCancelled = false;
};

// Texts as JSON, for request bodies.
QByteArray JsonBody(const QJsonObject& object);
// A name or path as one percent-encoded part of an address.
QString UrlPart(const QString& text);

}  // namespace pakton
