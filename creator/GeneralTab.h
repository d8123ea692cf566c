#pragma once
// The settings tab "Allgemeines": what is loaded at start, the file list's grid lines, the
// hint time, the package name pattern, the central folder, the jump after a job load, and
// "Über".

#include <QWidget>

#include "creator/CreatorServices.h"
#include "creator/CreatorSession.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace pakton {

class TThemePackInstaller;

class TGeneralTab : public QWidget {
  Q_OBJECT
public:
  TGeneralTab(TCreatorSession& session, TCreatorServices& services, QWidget* parent = nullptr);

  void ShowSettings();

  // "Standard Themen ..." and "Pro Themen ..."; also run by the restart commands.
  TThemePackInstaller* ThemePacks() const { return FThemePacks; }

signals:
  void HideDelayChanged(int seconds);
  void GridLinesChanged(bool on);
  // A theme pack needs administrator rights.
  void RestartRequested(const QString& command);

private:
  void ChooseCentralFolder();
  void ShowCentralPathState();
  void ShowAbout();

  TCreatorSession& FSession;
  TCreatorServices& FServices;
  QCheckBox* cbLastTheme;
  QCheckBox* cbLastJob;
  QCheckBox* cbGridLines;
  QSpinBox* seHideDelay;
  QCheckBox* cbGeneratePaketName;
  QLineEdit* edtNamePattern;
  QLineEdit* edtCentralPath;
  QPushButton* btnCentralPath;
  QComboBox* cbFastjump;
  TThemePackInstaller* FThemePacks;
};

}  // namespace pakton
