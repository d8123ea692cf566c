#pragma once
// "Standard Themen ..." and "Pro Themen ...": a theme pack downloaded with a progress dialog
// into a private temporary file, unpacked safely into the shared themes folder, the file
// removed. A restart with administrator rights is offered only where the user cannot write
// that folder.

#include <QObject>
#include <QString>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

#include "creator/CreatorServices.h"
#include "creator/CreatorSession.h"

class QThread;
class QWidget;

namespace pakton {

class TDownloadDialog;
class TTempFile;
class TThemePackDownload;

enum class TThemePack { tpStandard, tpPro };

inline constexpr const char* kThemePackDoneMessage = "Die Themendateien wurden geladen und installiert!";
inline constexpr const char* kThemePackFailedMessage = "Die Themendateien konnten nicht geladen werden!";
inline constexpr const char* kNeedsAdministratorQuestion =
    "Um diese Funktionen ausführen zu können, benötigt Velmora Pakton Administratorrechte!\r\n"
    "Soll Velmora Pakton mit Administratorrechten neu gestartet werden?";

// The restart commands that run a download after the restart.
const char* ThemePackCommand(TThemePack pack);

class TThemePackInstaller : public QObject {
  Q_OBJECT
public:
  TThemePackInstaller(TCreatorSession& session, TCreatorServices& services, QWidget* window);
  ~TThemePackInstaller() override;

  // Ignored while a download or a creation run is in progress.
  void Install(TThemePack pack);
  bool Busy() const;
  // Whether a package is being made; set by the window that makes them.
  std::function<bool()> CreationRunning;
  // The download's progress dialog while one runs.
  TDownloadDialog* Dialog() const { return FDialog; }

signals:
  void RestartRequested(const QString& command);
  void Done(bool installed);

private:
  void Downloaded(const QString& error);
  void Finish(bool installed);

  TCreatorSession& FSession;
  TCreatorServices& FServices;
  QWidget* FWindow;
  TThemePackDownload* FDownload;
  TDownloadDialog* FDialog = nullptr;
  std::unique_ptr<TTempFile> FArchive;
  QThread* FWorker = nullptr;
  std::atomic<bool> FExtracted = false;
};

}  // namespace pakton
