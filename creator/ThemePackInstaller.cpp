/*
 * Downloads a theme pack and unpacks it into the themes folder, one run at a time. Install checks
 * the rights, makes the temporary archive and opens the dialog; the download's Finished leads to
 * Downloaded, which starts the worker thread, and the worker's end leads to Finish, which reports
 * the outcome. A failure to make the archive, to download or to unpack ends in Finish(false).
 */
#include "creator/ThemePackInstaller.h"

#include <unistd.h>

#include <QThread>

#include "archives/ZipExtraction.h"
#include "creator/DownloadDialog.h"
#include "creator/ThemePackDownload.h"
#include "gui/QtConvert.h"
#include "platform/TempFiles.h"

namespace pakton {

namespace {

constexpr const char* kArchivePrefix = "VPT";

bool Writable(const std::filesystem::path& folder) { return ::access(folder.c_str(), W_OK) == 0; }

}  // namespace

const char* ThemePackCommand(TThemePack pack) { return pack == TThemePack::tpStandard ? "tls" : "tlp"; }

TThemePackInstaller::TThemePackInstaller(TCreatorSession& session, TCreatorServices& services, QWidget* window)
    : QObject(window), FSession(session), FServices(services), FWindow(window), FDownload(new TThemePackDownload(this)) {
  connect(FDownload, &TThemePackDownload::Finished, this, &TThemePackInstaller::Downloaded);
  connect(FDownload, &TThemePackDownload::Progress, this, [this](qint64 received, qint64 total) {
    if (FDialog) FDialog->ShowProgress(received, total, FDownload->ElapsedMs());
  });
}

TThemePackInstaller::~TThemePackInstaller() {
  // The worker writes FExtracted and reads the archive that FArchive removes, so it has to end
  // before the members go.
  if (FWorker) FWorker->wait();
}

bool TThemePackInstaller::Busy() const {
  // Download, dialog and worker cover the successive phases of a run; an unset CreationRunning
  // counts as no creation.
  return FDownload->Running() || FDialog || FWorker || (CreationRunning && CreationRunning());
}

void TThemePackInstaller::Install(TThemePack pack) {
  if (Busy()) return;
  const auto& themes = FSession.Folders().ThemePath;
  // An administrator skips the folder test. Anyone else without write access gets the restart
  // question, and whatever the answer, no download starts in this process.
  if (!FSession.IsAdmin() && !Writable(themes)) {
    if (FServices.Boxes.AskYesNo(QString::fromUtf8(kNeedsAdministratorQuestion), kBoxCaption, TBoxIcon::biQuestion))
      emit RestartRequested(QLatin1String(ThemePackCommand(pack)));
    return;
  }
  const TCreatorSettings& settings = FSession.Settings();
  const QUrl source(QString::fromStdString(pack == TThemePack::tpStandard ? settings.ThemePackStandard
                                                                             : settings.ThemePackPro));
  try {
    FArchive = std::make_unique<TTempFile>(kArchivePrefix);
  } catch (const std::exception&) {
    Downloaded(QStringLiteral("No temporary file"));
    return;
  }
  const QString target = PathToQString(FArchive->Path());
  FDialog = new TDownloadDialog(source, target, FWindow);
  connect(FDialog, &TDownloadDialog::CancelClicked, FDownload, &TThemePackDownload::Cancel);
  connect(FDialog, &QDialog::rejected, FDownload, &TThemePackDownload::Cancel);
  // The dialog is in place before Start, because Start can emit Finished at once and Downloaded
  // must find the dialog to remove it.
  FDialog->open();
  FDownload->Start(source, target);
}

// The archive is unpacked on a worker thread, so the window stays responsive.
void TThemePackInstaller::Downloaded(const QString& error) {
  if (FDialog) {
    FDialog->disconnect(FDownload);
    FDialog->hide();
    FDialog->deleteLater();
    FDialog = nullptr;
  }
  if (!error.isEmpty() || !FArchive) {
    Finish(false);
    return;
  }
  FExtracted = false;
  // Both paths are captured as copies, so the worker reads nothing from the session while the
  // window goes on using it.
  FWorker = QThread::create([this, archive = FArchive->Path(), themes = FSession.Folders().ThemePath] {
    try {
      ExtractZipArchive(archive, themes);
      FExtracted = true;
    } catch (const EArchiveError&) {
      // the install failed; the message says so
    }
  });
  FWorker->setParent(this);
  // The receiver lives in the window's thread, so this runs there and Finish may show a box.
  connect(FWorker, &QThread::finished, this, [this] {
    FWorker->deleteLater();
    FWorker = nullptr;
    Finish(FExtracted);
  });
  FWorker->start();
}

void TThemePackInstaller::Finish(bool installed) {
  FArchive.reset();  // removes the archive
  FServices.Boxes.Show(QString::fromUtf8(installed ? kThemePackDoneMessage : kThemePackFailedMessage), kBoxCaption,
                       installed ? TBoxIcon::biInformation : TBoxIcon::biWarning);
  emit Done(installed);
}

}  // namespace pakton
