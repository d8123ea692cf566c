#pragma once
// The settings tab "Administrator": switching administrator protection on and off, the
// theme it imposes, and for other users the way to restart with administrator rights.

#include <QWidget>

#include <functional>

#include "creator/CreatorServices.h"
#include "creator/CreatorSession.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace pakton {

class TAdminTab : public QWidget {
  Q_OBJECT
public:
  TAdminTab(TCreatorSession& session, TCreatorServices& services, QWidget* parent = nullptr);

  void ShowSettings();
  // Whether a dropped folder is still being read; an import waits for it.
  std::function<bool()> DropResolving;

signals:
  // Protection was switched on or off.
  void ProtectionChanged();
  // The user asks to restart with administrator rights.
  void RestartRequested(const QString& command);
  // Settings were imported: every page shows them anew.
  void SettingsImported();

private:
  void ChooseImposedTheme();
  void ExportSettings();
  void ImportSettings();

  TCreatorSession& FSession;
  TCreatorServices& FServices;
  QPushButton* btnAdminAktivieren;
  QPushButton* btnAdminDeaktivieren;
  QCheckBox* cbEnforceTheme;
  QPushButton* btnAdminThema;
  QLabel* lblAdminThema;
  QLabel* lblAdminWarnung;
  QLabel* lblAdminNeustart;
  QPushButton* btnExport;
  QPushButton* btnImport;
};

}  // namespace pakton
