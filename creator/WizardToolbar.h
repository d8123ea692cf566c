#pragma once
// The toolbar below the pages: the wizard's steps and its settings, help and quit buttons,
// or, while the settings page is open, its "OK" and "Hilfe".

#include <QFrame>

#include "creator/WizardPages.h"

class QPushButton;

namespace pakton {

class TWizardToolbar : public QFrame {
  Q_OBJECT
public:
  explicit TWizardToolbar(QWidget* parent = nullptr);

  void Show(const TToolbarState& state);
  // Enter on the last step leads to "Fertigstellen" without pressing it.
  void FocusNext();

signals:
  void BackClicked();
  void NextClicked();
  void FastJumpClicked();
  void SettingsClicked();
  void HelpClicked();
  void QuitClicked();
  void SettingsOkClicked();

private:
  QPushButton* AddButton(QWidget* parent, const char* name, const char* caption, void (TWizardToolbar::*clicked)());

  QWidget* FSteps;
  QWidget* FOverlay;
  QPushButton* btnZurueck;
  QPushButton* btnWeiter;
  QPushButton* btnFastJump;
  QPushButton* btnSettings;
  QPushButton* btnhelp;
  QPushButton* btnBeenden;
};

}  // namespace pakton
