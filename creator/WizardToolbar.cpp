/*
 * Lays out the wizard's buttons and passes their clicks on as the toolbar's own signals. It makes
 * no decisions: Show copies a TToolbarState onto the buttons. Step buttons and settings buttons
 * sit in two panels of which Show leaves one visible, so it has to run before the toolbar is first
 * displayed.
 */
#include "creator/WizardToolbar.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "creator/NamedControls.h"

namespace pakton {

TWizardToolbar::TWizardToolbar(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("pnlWizardToolbar"));
  setFrameShape(QFrame::StyledPanel);
  auto* layout = new QHBoxLayout(this);

  FSteps = new QWidget(this);
  auto* steps = new QHBoxLayout(FSteps);
  steps->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FSteps, 1);
  btnZurueck = AddButton(FSteps, "btnZurueck", "Zurück", &TWizardToolbar::BackClicked);
  btnWeiter = AddButton(FSteps, "btnWeiter", "Weiter", &TWizardToolbar::NextClicked);
  btnFastJump = AddButton(FSteps, "btnFastJump", "Nachricht", &TWizardToolbar::FastJumpClicked);
  btnFastJump->setToolTip(QStringLiteral("Direkt zur Nachrichteneingabe"));
  // The stretch after these three pushes btnSettings to the right edge of the panel.
  for (QPushButton* button : {btnZurueck, btnWeiter, btnFastJump}) steps->addWidget(button);
  steps->addStretch(1);
  btnSettings = AddButton(FSteps, "btnSettings", "Einstellungen", &TWizardToolbar::SettingsClicked);
  steps->addWidget(btnSettings);

  FOverlay = new QWidget(this);
  FOverlay->setObjectName(QStringLiteral("pnlSettingsOverlay"));
  auto* overlay = new QHBoxLayout(FOverlay);
  overlay->setContentsMargins(0, 0, 0, 0);
  overlay->addStretch(1);
  QPushButton* ok = AddButton(FOverlay, "btnOK", "OK", &TWizardToolbar::SettingsOkClicked);
  overlay->addWidget(ok);
  layout->addWidget(FOverlay, 1);

  // Help and quit are children of the toolbar itself, not of a panel, so they stay visible in both
  // modes.
  btnhelp = AddButton(this, "btnhelp", "Hilfe", &TWizardToolbar::HelpClicked);
  btnBeenden = AddButton(this, "btnBeenden", "Beenden", &TWizardToolbar::QuitClicked);
  layout->addWidget(btnhelp);
  layout->addWidget(btnBeenden);
}

// Only creates and connects; the caller still has to put the button into a layout. The checked
// flag of QPushButton::clicked is dropped, as the target takes no argument.
QPushButton* TWizardToolbar::AddButton(QWidget* parent, const char* name, const char* caption,
                                       void (TWizardToolbar::*clicked)()) {
  QPushButton* button = NewButton(parent, name, caption);
  connect(button, &QPushButton::clicked, this, clicked);
  return button;
}

void TWizardToolbar::Show(const TToolbarState& state) {
  // Hiding a panel hides its buttons without changing their own visibility, so what is set on
  // btnFastJump below while the settings are open shows once the steps return.
  FSteps->setVisible(!state.SettingsOverlay);
  FOverlay->setVisible(state.SettingsOverlay);
  btnZurueck->setEnabled(state.BackEnabled);
  btnWeiter->setEnabled(state.NextEnabled);
  btnWeiter->setText(QString::fromStdString(state.NextCaption));
  btnFastJump->setVisible(state.FastJumpShown);
  btnFastJump->setEnabled(state.FastJumpEnabled);
  btnFastJump->setText(QString::fromStdString(state.FastJumpCaption));
  btnFastJump->setToolTip(QString::fromStdString(state.FastJumpHint));
  btnSettings->setVisible(state.SettingsShown);
  btnBeenden->setText(QString::fromStdString(state.QuitCaption));
}

// Qt ignores setFocus on a disabled button, so call this after a Show that enables btnWeiter.
void TWizardToolbar::FocusNext() { btnWeiter->setFocus(); }

}  // namespace pakton
