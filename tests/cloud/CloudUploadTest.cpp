// Uploads against a stand-in of the services, a real process on 127.0.0.1 with a port of
// its own: what it stores must be the package, byte for byte.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <memory>

#include "CloudStandIn.h"
#include "TestSupport.h"
#include "creator/QrCode.h"
#include "creator/cloud/CloudUploads.h"
#include "platform/Process.h"

namespace pakton {
namespace {

using namespace std::chrono;

// What one upload left behind. NewTokens gets an entry for each TokenChanged signal, so its size
// tells how often the token was renewed.
struct TRun {
  TCloudUploadResult Result;
  QStringList Log;
  std::vector<TCloudToken> NewTokens;
};

// Each TEST_P below runs once for every service in kCloudServices, and GetParam names the current
// one.
class CloudUploadTest : public ::testing::TestWithParam<TCloudService> {
protected:
  void SetUp() override { App(); }

  // Fills the package with a number sequence that depends only on its size, so a run can be
  // repeated exactly. Varied bytes matter: with a file of zeros, swapped or repeated pieces of
  // equal length would leave the checksum unchanged.
  QString Package(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    uint32_t state = uint32_t(size) * 2654435761u + 1;
    for (char& c : bytes) {
      state = state * 1103515245u + 12345u;
      // Takes bits from the upper part of state, because the low bits of such a generator repeat
      // after very few steps.
      c = char(state >> 23);
    }
    // The space and the umlauts in the name also test how each service's request encodes it.
    return QString::fromStdString(Dir.Write("Paket Größe.exe", bytes.toStdString()).string());
  }

  static QString Sha256(const QString& file) {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Hashes straight from the file in blocks, so the package of one gigabyte is not loaded into
    // memory.
    hash.addData(&f);
    return hash.result().toHex();
  }

  TRun Upload(const TStandIn& standIn, const QString& file, TCloudToken token = {"good", "refresh-ok", 0},
              std::function<void(TCloudUpload&, qint64)> onProgress = {}, bool servicePieces = false) {
    TRun run;
    QNetworkAccessManager network;
    TCloudEndpoints endpoints = StandInEndpoints(GetParam(), standIn);
    if (servicePieces) {
      endpoints.SingleRequestLimit = DefaultCloudEndpoints(GetParam()).SingleRequestLimit;
      endpoints.ChunkSize = DefaultCloudEndpoints(GetParam()).ChunkSize;
    }
    TCloudAccess access(endpoints, token, network);
    QObject::connect(&access, &TCloudAccess::TokenChanged, [&](const TCloudToken& t) { run.NewTokens.push_back(t); });
    TCloudUpload::TContext context{endpoints, &access, &network, &Names, Started};
    // Declared after network and access, so it is destroyed before them; its context holds
    // pointers to both.
    std::unique_ptr<TCloudUpload> upload = MakeCloudUpload(GetParam(), context, file);
    QEventLoop loop;
    QObject::connect(upload.get(), &TCloudUpload::LogLine, [&](const QString& line) { run.Log << line; });
    QObject::connect(upload.get(), &TCloudUpload::Progress, [&](qint64 done, qint64) {
      if (onProgress) onProgress(*upload, done);
    });
    bool ended = false;
    QObject::connect(upload.get(), &TCloudUpload::Finished, [&](const TCloudUploadResult& result) {
      run.Result = result;
      ended = true;
      loop.quit();
    });
    QTimer::singleShot(kHangBoundMs, &loop, &QEventLoop::quit);
    upload->Start();
    // Start may already have ended the upload, and then nothing would be left to stop the loop but
    // the timer.
    if (!ended) loop.exec();
    EXPECT_TRUE(ended) << "the upload never ended";
    return run;
  }

  test::TTempDir Dir;
  // Names and Started last for the whole test, so several uploads share one start time and still
  // get different folder names.
  TCloudFolderNames Names;
  system_clock::time_point Started = system_clock::now();
};

TEST_P(CloudUploadTest, StoresThePackageAndSharesIt) {
  TStandIn standIn({"--access-token", "good"});
  ASSERT_NE(standIn.Port(), 0);
  for (const qint64 size : {qint64(0), qint64(1000), qint64(128 * 1024), qint64(128 * 1024 + 1), qint64(700'001)}) {
    const QString file = Package(size);
    const TRun run = Upload(standIn, file);
    ASSERT_EQ(run.Result.State, TCloudUploadResult::TState::usDone) << size << " " << run.Result.Reason.toStdString();
    EXPECT_TRUE(run.Result.Link.startsWith("https://")) << run.Result.Link.toStdString();
    const QJsonObject stored = standIn.Control("files").object();
    bool found = false;
    for (const QString& path : stored.keys()) {
      found = found || stored[path].toObject()["sha256"].toString() == Sha256(file);
    }
    EXPECT_TRUE(found) << size << ": " << QJsonDocument(stored).toJson().toStdString();

    // The link survives the QR picture, read back by a tool that did not make it.
    const std::filesystem::path picture = Dir / "link.png";
    SaveQrCodePng(run.Result.Link.toStdString(), picture);
    const TProcessResult read = RunProcess({"zbarimg", "--raw", "-q", picture.string()});
    // zbarimg ends its output with a line break, which the expected text has to include.
    EXPECT_EQ(read.Out, run.Result.Link.toStdString() + "\n") << read.Err;
  }
}

TEST_P(CloudUploadTest, PackageOfOneGigabyteGoesUpInTheServicesPieces) {
  TStandIn standIn({"--access-token", "good"});
  const QString file = QString::fromStdString((Dir / "Gross.exe").string());
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Pakton am Anfang");
    f.resize(qint64(1) << 30);  // sparse: no disk space for the zeros
    // Twelve bytes before the end leaves room for the eleven of the text, so the file keeps its
    // size of exactly 1 GiB. Text at both ends lets the checksum show a lost first or last piece.
    f.seek(f.size() - 12);
    f.write("und am Ende");
  }
  qint64 lastProgress = 0;
  const TRun run = Upload(standIn, file, {"good", "", 0}, [&](TCloudUpload&, qint64 done) { lastProgress = done; }, true);
  ASSERT_EQ(run.Result.State, TCloudUploadResult::TState::usDone) << run.Result.Reason.toStdString();
  // Progress must end on the full size, 1073741824 bytes, and not on the last piece's start.
  EXPECT_EQ(lastProgress, qint64(1) << 30);
  const QJsonObject stored = standIn.Control("files").object();
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored.begin()->toObject()["sha256"].toString(), Sha256(file));
}

TEST_P(CloudUploadTest, StaleTokenIsRenewedOnceAndHandedOut) {
  TStandIn standIn({"--refresh-token", "refresh-ok"});
  const TRun run = Upload(standIn, Package(200'000), {"stale", "refresh-ok", 1});
  ASSERT_EQ(run.Result.State, TCloudUploadResult::TState::usDone) << run.Result.Reason.toStdString();
  // The upload makes several requests, but one renewal has to serve them all.
  ASSERT_EQ(run.NewTokens.size(), 1u);
  EXPECT_NE(run.NewTokens[0].AccessToken, "stale");
  // Whoever saves the new token replaces the old one with it, so it must still carry a refresh
  // token for the next renewal.
  EXPECT_FALSE(run.NewTokens[0].RefreshToken.empty());

  TStandIn revoked({});
  const TRun refused = Upload(revoked, Package(1000), {"stale", "refresh-revoked", 1});
  EXPECT_EQ(refused.Result.State, TCloudUploadResult::TState::usFailed);
  EXPECT_TRUE(refused.NewTokens.empty());
}

// Where each flow makes its folder, sends the first bytes, and sends the later pieces.
struct TFlowPaths {
  QString Folder, Upload, Piece;
};

// The parts of request addresses that the --fail argument is matched with, chosen so that each
// step of a service's flow can be made to fail by itself.
TFlowPaths FlowPaths(TCloudService service) {
  switch (service) {
    case TCloudService::csDropbox: return {"create_folder", "upload_session/start", "append_v2"};
    case TCloudService::csGoogleDrive: return {"/gdrive/api/files", "uploadType", "/gdrive/session/"};
    case TCloudService::csOneDrive: return {"/children", "createUploadSession", "/onedrive/session/"};
    case TCloudService::csHiDrive: return {"/hidrive/api/dir", "dir=", "offset="};
    case TCloudService::csNone: break;
  }
  // Reached only for csNone, and gives three empty strings.
  return {};
}

TEST_P(CloudUploadTest, FailuresEndTheUploadWithAReason) {
  const TFlowPaths paths = FlowPaths(GetParam());
  struct TCase {
    QStringList Arguments;
    const char* Reason;
  } const cases[] = {
      {{"--fail", "500@" + paths.Folder}, "HTTP 500"},
      {{"--fail", "500@" + paths.Upload}, "HTTP 500"},
      {{"--fail", "500@" + paths.Piece}, "HTTP 500"},
      // Qt sends a request again once when a kept-alive connection closes: drop it every time.
      {{"--fail", "drop@" + paths.Piece + "@1000"}, "closed"},
      {{"--link-scheme", "http"}, "https"},
      // An answer that stops halfway ends the upload once the set stall time has passed.
      {{"--fail", "slow@" + paths.Piece}, "canceled"},
  };
  for (const TCase& c : cases) {
    TStandIn standIn(QStringList{"--access-token", "good"} + c.Arguments);
    // 300'000 bytes is above the limit for a single request, so the upload is cut into pieces; a
    // smaller package would never reach the cases that fail on Piece.
    const TRun run = Upload(standIn, Package(300'000));
    EXPECT_EQ(run.Result.State, TCloudUploadResult::TState::usFailed) << c.Arguments.join(' ').toStdString();
    EXPECT_FALSE(run.Result.Reason.isEmpty());
    EXPECT_TRUE(run.Result.Reason.contains(c.Reason)) << run.Result.Reason.toStdString();
    // The folder or even the file may exist by the time a step fails, but a failed run must not
    // offer a link.
    EXPECT_TRUE(run.Result.Link.isEmpty());
  }
}

TEST_P(CloudUploadTest, CancelEndsTheUploadAsCancelled) {
  TStandIn standIn({"--access-token", "good"});
  const TRun run = Upload(standIn, Package(700'000), {"good", "", 0}, [](TCloudUpload& upload, qint64 done) {
    // Waits for the first bytes to be reported, so the cancel hits a transfer under way. It is
    // called from inside the upload's own Progress signal, which Cancel therefore has to bear.
    if (done > 0) upload.Cancel();
  });
  EXPECT_EQ(run.Result.State, TCloudUploadResult::TState::usCancelled);
  EXPECT_TRUE(run.Result.Link.isEmpty());
}

TEST_P(CloudUploadTest, TwoRunsInOneSecondUseTwoFolders) {
  TStandIn standIn({"--access-token", "good"});
  const TRun first = Upload(standIn, Package(1000));
  // A second program started in the same second: its own names, the service's folder taken.
  Names = TCloudFolderNames();
  const TRun second = Upload(standIn, Package(1000));
  ASSERT_EQ(first.Result.State, TCloudUploadResult::TState::usDone);
  ASSERT_EQ(second.Result.State, TCloudUploadResult::TState::usDone);
  // Started is fixed for the test, so the expected name can be worked out here and does not depend
  // on the clock.
  const QString name = QString::fromStdString(CloudFolderName(Started, 0));
  const QString firstLog = first.Log.join('\n'), secondLog = second.Log.join('\n');
  EXPECT_TRUE(firstLog.contains("Ordner: " + name)) << firstLog.toStdString();
  // The check above would also match a name ending in _2, so the suffix has to be ruled out
  // separately.
  EXPECT_FALSE(firstLog.contains(name + "_2")) << firstLog.toStdString();
  // Google Drive keeps folders apart by their id and makes a new one under any name.
  const QString expected = GetParam() == TCloudService::csGoogleDrive ? name : name + "_2";
  EXPECT_TRUE(secondLog.contains("Ordner: " + expected)) << secondLog.toStdString();
}

// The name function gives each run its service's section name, so a failed test shows the service
// instead of a number. GoogleTest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Services, CloudUploadTest, ::testing::ValuesIn(kCloudServices),
                         [](const ::testing::TestParamInfo<TCloudService>& service) { return std::string(CloudTokenSection(service.param)); });

}  // namespace
}  // namespace pakton
